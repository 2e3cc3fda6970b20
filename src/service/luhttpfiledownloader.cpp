#include "service/luhttpfiledownloader.h"

#include <QFile>
#include <QMetaEnum>
#include <QNetworkRequest>
#include <QTimer>
#include <QtDebug>

#include "service/luhttpclient.h"
#include "service/lunetworkaccessmanager.h"

namespace {

constexpr int MaxRedirects = 10;

int httpStatus(const QNetworkReply* reply)
{
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

} // namespace

LuHttpFileDownloader::LuHttpFileDownloader(QObject* parent)
    : QObject(parent)
{
}

void LuHttpFileDownloader::download(const QUrl& url, QFile* file, int seconds)
{
    if (busy) {
        // Also an empty URL: it must not end the run that is busy.
        qDebug("当前有其他文件正在下载");
        return;
    }
    if (url.url().isEmpty() || !LuHttpClient::isHttpUrl(url) || !file) {
        emit downloadFinished(false);
        return;
    }
    timeoutSeconds = seconds;
    startRun({ url }, { file });
}

void LuHttpFileDownloader::download(const QList<QUrl>& newUrls, const QList<QFile*>& newFiles)
{
    if (busy) {
        qDebug("当前有其他文件正在下载");
        return;
    }
    if (newUrls.size() != newFiles.size()) {
        // Unequal queues could never drain: the run would stay busy for ever.
        emit downloadFinished(false);
        return;
    }
    startRun(newUrls, newFiles);
}

void LuHttpFileDownloader::setTimeout(int seconds)
{
    timeoutSeconds = seconds;
}

void LuHttpFileDownloader::abort()
{
    if (reply)
        emit abortReply();
}

void LuHttpFileDownloader::startRun(const QList<QUrl>& newUrls, const QList<QFile*>& newFiles)
{
    qDebug("download***************begin!");
    urls.append(newUrls);
    files.append(newFiles);
    success = true;
    busy = true;
    next();
}

void LuHttpFileDownloader::next()
{
    while (!urls.isEmpty() && !files.isEmpty()) {
        const QUrl url = urls.takeFirst();
        QFile* file = files.takeFirst();
        if (file && LuHttpClient::isHttpUrl(url) && file->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            currentFile = file;
            redirectCount = 0;
            sendGet(url);
            if (timeoutSeconds != -1) {
                if (!timeoutTimer) {
                    timeoutTimer = new QTimer(this);
                    timeoutTimer->setSingleShot(true);
                    // A coarse timer may fire up to 5 % early; the time-out is a lower bound.
                    timeoutTimer->setTimerType(Qt::PreciseTimer);
                    connect(timeoutTimer, &QTimer::timeout, this, [this] {
                        if (reply)
                            reply->abort();
                    });
                }
                timeoutTimer->start(timeoutSeconds * 1000);
            }
            return;
        }
        if (file && LuHttpClient::isHttpUrl(url))
            qCritical().noquote() << QStringLiteral("cannot open ") + file->fileName()
                    + QStringLiteral(" for writing ...");
        success = false;
        emit fileDownloadFinished(file);
    }
    qDebug("downLoadFinished %d", success ? 1 : 0);
    busy = false;
    emit downloadFinished(success);
}

void LuHttpFileDownloader::sendGet(const QUrl& url)
{
    reply = LuNetworkAccessManager::instance()->get(QNetworkRequest(url));
    connect(reply, &QNetworkReply::finished, this, &LuHttpFileDownloader::finished);
    connect(reply, &QNetworkReply::errorOccurred, this, &LuHttpFileDownloader::error);
    connect(reply, &QNetworkReply::downloadProgress, this, &LuHttpFileDownloader::downloadProgress);
    connect(reply, &QNetworkReply::readyRead, this, &LuHttpFileDownloader::readyRead);
    connect(this, &LuHttpFileDownloader::abortReply, reply, &QNetworkReply::abort);
}

bool LuHttpFileDownloader::bodyIsWanted() const
{
    const int status = httpStatus(reply);
    return reply->error() == QNetworkReply::NoError && status >= 200 && status <= 299;
}

void LuHttpFileDownloader::readyRead()
{
    if (!reply || sender() != reply)
        return;
    const QByteArray data = reply->readAll();
    if (currentFile && bodyIsWanted() && currentFile->write(data) != data.size())
        success = false;
}

void LuHttpFileDownloader::error(QNetworkReply::NetworkError code)
{
    if (timeoutTimer)
        timeoutTimer->stop();
    qWarning().noquote() << QStringLiteral("LuHttpFileDownloader::error : code=")
            + QLatin1String(QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(code));
    success = success && code == QNetworkReply::NoError;
}

bool LuHttpFileDownloader::followRedirect()
{
    const int status = httpStatus(reply);
    if (reply->error() != QNetworkReply::NoError || status < 300 || status > 399)
        return false;
    const QVariant location = reply->header(QNetworkRequest::LocationHeader);
    if (!location.isValid() || redirectCount >= MaxRedirects)
        return false;
    const QUrl from = reply->url();
    const QUrl target = from.resolved(location.toUrl());
    if (!LuHttpClient::isRedirectAllowed(from, target))
        return false;
    ++redirectCount;
    reply->disconnect(this);
    disconnect(this, &LuHttpFileDownloader::abortReply, reply, nullptr);
    reply->deleteLater();
    sendGet(target);
    return true;
}

void LuHttpFileDownloader::finished()
{
    if (!reply || sender() != reply)
        return;
    if (followRedirect())
        return;
    if (timeoutTimer)
        timeoutTimer->stop();
    if (!bodyIsWanted())
        success = false;
    else if (reply->bytesAvailable() > 0) {
        const QByteArray rest = reply->readAll();
        if (currentFile->write(rest) != rest.size())
            success = false;
    }

    QFile* file = currentFile;
    file->flush();
    file->close();
    emit fileDownloadFinished(file);
    currentFile = nullptr;
    reply->disconnect(this);
    disconnect(this, &LuHttpFileDownloader::abortReply, reply, nullptr);
    reply->deleteLater();
    reply = nullptr;
    next();
}
