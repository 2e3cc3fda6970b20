#include "service/lunetworkimagedownloader.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include "core/lupathmanager.h"
#include "service/luhttpclient.h"

LuNetWorkImageDownloader::LuNetWorkImageDownloader()
    : client(new LuHttpClient(this))
{
    connect(client, qOverload<bool, const QString&, const QByteArray&>(&LuHttpClient::requestFinished), this,
        &LuNetWorkImageDownloader::downLoadFinished);
    connect(this, &LuNetWorkImageDownloader::addImageDownLoadTaskSignal, this,
        &LuNetWorkImageDownloader::addImageDownLoadTask, Qt::QueuedConnection);
}

LuNetWorkImageDownloader* LuNetWorkImageDownloader::instance()
{
    static LuNetWorkImageDownloader downloader;
    return &downloader;
}

QString LuNetWorkImageDownloader::pictureSuffix(const QString& url)
{
    static const QStringList known = { QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
        QStringLiteral("gif"), QStringLiteral("bmp"), QStringLiteral("webp") };
    const QString suffix = QFileInfo(QUrl(url).path(QUrl::FullyDecoded)).suffix().toLower();
    return known.contains(suffix) ? suffix : QString();
}

void LuNetWorkImageDownloader::addImageDownLoadTask(const QString& url)
{
    if (!LuHttpClient::isHttpUrl(QUrl(url)))
        return;
    if (pendingUrls.contains(url) || url == currentUrl)
        return;
    pendingUrls.append(url);
    if (!busy)
        startNext();
}

void LuNetWorkImageDownloader::startNext()
{
    if (pendingUrls.isEmpty()) {
        busy = false;
        return;
    }
    busy = true;
    currentUrl = pendingUrls.takeFirst();
    client->get(QUrl(currentUrl));
}

void LuNetWorkImageDownloader::downLoadFinished(bool ok, const QString& text, const QByteArray& body)
{
    Q_UNUSED(text)
    busy = false;
    if (ok) {
        // The name is built only from the counter and a known suffix, so it stays in the cache folder.
        const QString suffix = pictureSuffix(currentUrl);
        QString path
            = LuPathManager::instance()->webCacheDir() + QStringLiteral("LuNetWorkImage") + QString::number(fileCount);
        if (!suffix.isEmpty())
            path += QLatin1Char('.') + suffix;
        ++fileCount;
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            file.write(body);
            file.close();
            emit downLoadFinishedSignal(currentUrl, path);
        }
    }
    if (!pendingUrls.isEmpty())
        startNext();
}
