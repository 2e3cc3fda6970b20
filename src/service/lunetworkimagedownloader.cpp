#include "service/lunetworkimagedownloader.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QSize>
#include <QUrl>

#include "core/lulogger.h"
#include "core/lupathmanager.h"
#include "service/luhttpclient.h"
#include "service/lulogmasker.h"

LuNetWorkImageDownloader::LuNetWorkImageDownloader()
    : m_client(new LuHttpClient(this))
{
    m_client->setReplyLimit(s_maxPictureBytes);
    connect(m_client, qOverload<bool, const QString&, const QByteArray&>(&LuHttpClient::requestFinished), this,
        &LuNetWorkImageDownloader::downLoadFinished);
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
    if (!LuHttpClient::isHttpUrl(QUrl(url)))
        return;
    if (m_pendingUrls.contains(url) || url == m_currentUrl)
        return;
    m_pendingUrls.append(url);
    if (!m_busy)
        startNext();
}

void LuNetWorkImageDownloader::startNext()
{
    if (m_pendingUrls.isEmpty()) {
        m_busy = false;
        return;
    }
    m_busy = true;
    m_currentUrl = m_pendingUrls.takeFirst();
    m_client->get(QUrl(m_currentUrl));
}

void LuNetWorkImageDownloader::downLoadFinished(bool ok, const QString& text, const QByteArray& body)
{
    Q_UNUSED(text)
    m_busy = false;
    if (ok && !isDecodable(body)) {
        ok = false;
        LuLogger::instance()->errorLog(
            LuLogMasker::mask(m_currentUrl) + QStringLiteral(" picture too large to decode, refused"));
    }
    if (ok) {
        // The name is built only from the counter and a known suffix, so it stays in the cache folder.
        const QString suffix = pictureSuffix(m_currentUrl);
        QString path = LuPathManager::instance()->webCacheDir() + QStringLiteral("LuNetWorkImage")
            + QString::number(m_fileCount);
        if (!suffix.isEmpty())
            path += QLatin1Char('.') + suffix;
        ++m_fileCount;
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            file.write(body);
            file.close();
            emit downLoadFinishedSignal(m_currentUrl, path);
        }
    }
    if (!m_pendingUrls.isEmpty())
        startNext();
}
