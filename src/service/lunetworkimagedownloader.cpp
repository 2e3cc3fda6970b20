#include "service/lunetworkimagedownloader.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>
#include <QSize>
#include <QTimer>
#include <QUrl>
#include <QtDebug>

#include "core/lulocalstorage.h"
#include "core/lulogger.h"
#include "core/lupathmanager.h"
#include "service/luhttpclient.h"
#include "service/lulogmasker.h"

LuNetWorkImageDownloader::LuNetWorkImageDownloader()
    : m_timer(new QTimer(this))
{
    makeClient();
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &LuNetWorkImageDownloader::timedOut);
    connect(this, &LuNetWorkImageDownloader::addImageDownLoadTaskSignal, this,
        &LuNetWorkImageDownloader::addImageDownLoadTask, Qt::QueuedConnection);
}

void LuNetWorkImageDownloader::makeClient()
{
    m_client = new LuHttpClient(this);
    m_client->setReplyLimit(s_maxPictureBytes);
    connect(m_client, qOverload<bool, const QString&, const QByteArray&>(&LuHttpClient::requestFinished), this,
        &LuNetWorkImageDownloader::downLoadFinished);
}

void LuNetWorkImageDownloader::setTimeout(int ms)
{
    m_timeoutMs = qMax(1, ms);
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
    m_timer->start(m_timeoutMs.load());
    m_client->get(QUrl(m_currentUrl));
}

void LuNetWorkImageDownloader::timedOut()
{
    if (!m_busy)
        return;
    // The stalled call goes with its client, which never reports it; the next picture gets a new one.
    m_client->disconnect(this);
    delete m_client;
    makeClient();
    fail(QStringLiteral("no picture within %1 ms").arg(m_timeoutMs.load()));
}

void LuNetWorkImageDownloader::fail(const QString& reason)
{
    m_timer->stop();
    m_busy = false;
    qWarning().noquote() << QStringLiteral("LuNetWorkImageDownloader:") << LuLogMasker::mask(m_currentUrl) << reason;
    emit downLoadFailedSignal(m_currentUrl);
    startNext();
}

void LuNetWorkImageDownloader::downLoadFinished(bool ok, const QString& text, const QByteArray& body)
{
    if (!m_busy)
        return;
    m_timer->stop();
    if (!ok) {
        fail(text);
        return;
    }
    if (!isDecodable(body)) {
        LuLogger::instance()->errorLog(
            LuLogMasker::mask(m_currentUrl) + QStringLiteral(" picture too large to decode, refused"));
        fail(QStringLiteral("too large"));
        return;
    }
    // The name is built only from the counter and a known suffix, so it stays in the cache folder.
    const QString suffix = pictureSuffix(m_currentUrl);
    QString path
        = LuPathManager::instance()->webCacheDir() + QStringLiteral("LuNetWorkImage") + QString::number(m_fileCount);
    if (!suffix.isEmpty())
        path += QLatin1Char('.') + suffix;
    ++m_fileCount;
    QString error;
    if (!LuLocalStorage::writePrivateFile(path, body, &error)) {
        LuLocalStorage::logWriteFailure(QStringLiteral("LuNetWorkImageDownloader"), path, error);
        fail(error);
        return;
    }
    m_busy = false;
    emit downLoadFinishedSignal(m_currentUrl, path);
    startNext();
}
