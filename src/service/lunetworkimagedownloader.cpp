#include "service/lunetworkimagedownloader.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>
#include <QSize>
#include <QUrl>
#include <QtDebug>

#include "core/lulocalstorage.h"
#include "core/lulogger.h"
#include "core/lupathmanager.h"
#include "core/luserversettings.h"
#include "service/luhttpclient.h"
#include "service/lulogmasker.h"

LuNetWorkImageDownloader::LuNetWorkImageDownloader()
{
    for (int i = 0; i < s_maxAtOnce; ++i) {
        auto* client = new LuHttpClient(this);
        client->setReplyLimit(s_maxPictureBytes);
        connect(client, qOverload<bool, const QString&, const QByteArray&>(&LuHttpClient::requestFinished), this,
            [this, client](bool ok, const QString& text, const QByteArray& body) { finished(client, ok, text, body); });
        m_idleClients.append(client);
    }
    connect(this, &LuNetWorkImageDownloader::addImageDownLoadTaskSignal, this,
        &LuNetWorkImageDownloader::addImageDownLoadTask, Qt::QueuedConnection);
}

bool LuNetWorkImageDownloader::isDecodable(const QByteArray& body)
{
    // Only the header is read: a small file may announce a picture that would not fit in memory.
    QBuffer buffer;
    buffer.setData(body);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    // A body whose size cannot be read is no picture Qt decodes; it is kept as before.
    if (!size.isValid())
        return true;
    return size.width() <= s_maxPictureSide && size.height() <= s_maxPictureSide
        && qint64(size.width()) * size.height() <= s_maxPicturePixels;
}

QString LuNetWorkImageDownloader::pictureSuffix(const QString& url)
{
    static const QStringList s_known = { QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
        QStringLiteral("gif"), QStringLiteral("bmp"), QStringLiteral("webp") };
    const QString suffix = QFileInfo(QUrl(url).path(QUrl::FullyDecoded)).suffix().toLower();
    return s_known.contains(suffix) ? suffix : QString();
}

void LuNetWorkImageDownloader::addImageDownLoadTask(const QString& url)
{
    if (!LuHttpClient::isHttpUrl(QUrl(url))) {
        emit downLoadFailedSignal(url);
        return;
    }
    if (m_pendingUrls.contains(url) || url == m_currentUrl)
        return;
    for (const QString& running : qAsConst(m_running)) {
        if (running == url)
            return;
    }
    m_pendingUrls.append(url);
    startQueued();
}

void LuNetWorkImageDownloader::startQueued()
{
    while (!m_pendingUrls.isEmpty() && !m_idleClients.isEmpty()) {
        LuHttpClient* client = m_idleClients.takeFirst();
        m_currentUrl = m_pendingUrls.takeFirst();
        m_running.insert(client, m_currentUrl);
        // A picture is a transfer: it may take its time while its bytes keep coming.
        client->setTimeout(LuServerSettings::requestTimeoutMs(), LuHttpClient::Bound::Stall);
        client->get(QUrl(m_currentUrl));
    }
}

void LuNetWorkImageDownloader::fail(const QString& url, const QString& reason)
{
    qWarning().noquote() << QStringLiteral("LuNetWorkImageDownloader:") << LuLogMasker::mask(url) << reason;
    emit downLoadFailedSignal(url);
}

void LuNetWorkImageDownloader::finished(LuHttpClient* client, bool ok, const QString& text, const QByteArray& body)
{
    const auto running = m_running.find(client);
    if (running == m_running.end())
        return;
    const QString url = running.value();
    m_running.erase(running);
    m_idleClients.append(client);
    if (!ok) {
        fail(url, text);
    } else if (!isDecodable(body)) {
        LuLogger::instance()->errorLog(
            LuLogMasker::mask(url) + QStringLiteral(" picture too large to decode, refused"));
        fail(url, QStringLiteral("too large"));
    } else {
        // The name is built only from the counter and a known suffix, so it stays in the cache folder.
        const QString suffix = pictureSuffix(url);
        QString path = LuPathManager::instance()->webCacheDir() + QStringLiteral("LuNetWorkImage")
            + QString::number(m_fileCount);
        if (!suffix.isEmpty())
            path += QLatin1Char('.') + suffix;
        ++m_fileCount;
        QString error;
        if (LuLocalStorage::writePrivateFile(path, body, &error)) {
            emit downLoadFinishedSignal(url, path);
        } else {
            LuLocalStorage::logWriteFailure(QStringLiteral("LuNetWorkImageDownloader"), path, error);
            fail(url, error);
        }
    }
    startQueued();
}
