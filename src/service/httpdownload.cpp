#include "service/luhttpclient.h"
#include "service/httpdownload.h"

#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QSet>
#include <QSettings>

#include "core/lulogger.h"
#include "service/httpdownloadinterface.h"

namespace {

constexpr qint64 NoStamp = 4294967295LL;

// Targets with a task writing their ".tmp"; two tasks never append to the same file at once.
QMutex targetsMutex;
QSet<QString> activeTargets;

// Start and total of a "bytes <first>-<last>/<total>" header; total is -1 when given as "*".
bool parseContentRange(const QByteArray& header, qint64* first, qint64* total)
{
    const QByteArray value = header.trimmed();
    if (!value.startsWith("bytes "))
        return false;
    const int dash = value.indexOf('-');
    const int slash = value.indexOf('/');
    if (dash < 0 || slash < dash)
        return false;
    bool firstOk = false;
    *first = value.mid(6, dash - 6).trimmed().toLongLong(&firstOk);
    const QByteArray totalText = value.mid(slash + 1).trimmed();
    bool totalOk = true;
    *total = totalText == "*" ? -1 : totalText.toLongLong(&totalOk);
    return firstOk && totalOk;
}

QNetworkRequest makeRequest(const QUrl& url)
{
    QNetworkRequest request(url);
    // A redirect may only stay on the same scheme, host and port; its own body is never kept.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    return request;
}

int httpStatus(const QNetworkReply* reply)
{
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

} // namespace

HttpDownLoad::HttpDownLoad(QNetworkAccessManager* accessManager)
    : manager(accessManager)
{
}

HttpDownLoad::~HttpDownLoad()
{
    releaseReply();
    closeTempFile();
    releaseTarget();
}

void HttpDownLoad::setUrl(const QUrl& url)
{
    downloadUrl = url;
}

QUrl HttpDownLoad::url() const
{
    return downloadUrl;
}

void HttpDownLoad::setSaveDir(const QString& path)
{
    QDir().mkpath(path);
    saveDir = QDir::toNativeSeparators(path);
    if (!saveDir.isEmpty() && !saveDir.endsWith(QDir::separator()))
        saveDir += QDir::separator();
}

void HttpDownLoad::setInterface(HttpDownloadInterface* listener)
{
    downloadInterface = listener;
}

QString HttpDownLoad::targetFileName(const QUrl& url)
{
    QString name = QFileInfo(url.path(QUrl::FullyDecoded)).fileName();
    QString clean;
    clean.reserve(name.size());
    for (const QChar c : qAsConst(name)) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
            continue;
        clean.append(c);
    }
    if (clean == QLatin1String(".") || clean == QLatin1String(".."))
        return QString();
    return clean;
}

int HttpDownLoad::progressPercent(qint64 received, qint64 total, qint64 offset)
{
    if (total < 0)
        return -1;
    const qint64 divisor = total + offset;
    if (divisor == 0)
        return -1;
    return int((received + offset) * 100 / divisor);
}

qint64 HttpDownLoad::stampFromDateTime(const QVariant& lastModified)
{
    const QDateTime time = lastModified.toDateTime();
    if (!time.isValid())
        return NoStamp;
    const qint64 seconds = time.toSecsSinceEpoch();
    return seconds < 0 || seconds >= NoStamp ? NoStamp : seconds;
}

void HttpDownLoad::startDownload()
{
    if (!LuHttpClient::isHttpUrl(downloadUrl)) {
        report(false,
            QStringLiteral("访问网址错误: %1，访问路径：%2")
                .arg(int(QNetworkReply::ProtocolUnknownError))
                .arg(downloadUrl.path(QUrl::FullyDecoded)));
        ended = true;
        deleteLater();
        return;
    }

    QNetworkReply* probe = manager->head(makeRequest(downloadUrl));
    QEventLoop loop;
    connect(probe, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();

    if (probe->error() != QNetworkReply::NoError) {
        report(false,
            QStringLiteral("访问网址错误: %1，访问路径：%2")
                .arg(int(probe->error()))
                .arg(downloadUrl.path(QUrl::FullyDecoded)));
        probe->deleteLater();
        ended = true;
        deleteLater();
        return;
    }
    remoteSize = probe->header(QNetworkRequest::ContentLengthHeader).toLongLong();
    const qint64 stamp = stampFromDateTime(probe->header(QNetworkRequest::LastModifiedHeader));
    probe->deleteLater();

    const QString fileName = targetFileName(downloadUrl);
    if (fileName.isEmpty()) {
        // Nothing to name the file after: the folder itself is no download.
        report(false, saveDir);
        ended = true;
        deleteLater();
        return;
    }
    targetPath = saveDir + fileName;
    if (QFileInfo::exists(targetPath)) {
        report(true, targetPath);
        ended = true;
        deleteLater();
        return;
    }
    if (!claimTarget()) {
        report(false, targetPath);
        ended = true;
        deleteLater();
        return;
    }

    tempPath = targetPath + QStringLiteral(".tmp");
    cfgPath = targetPath + QStringLiteral(".cfg");
    if (!isCfgValid(remoteSize, stamp)) {
        writeCfg(remoteSize, stamp);
        QFile::remove(tempPath);
    }

    tempFile = new QFile(tempPath);
    if (!tempFile->open(QIODevice::ReadWrite)) {
        report(false, targetPath);
        closeTempFile();
        ended = true;
        deleteLater();
        return;
    }
    const qint64 present = tempFile->size();
    tempFile->seek(present);
    requestFrom(present);
}

bool HttpDownLoad::claimTarget()
{
    QMutexLocker locker(&targetsMutex);
    if (activeTargets.contains(targetPath))
        return false;
    activeTargets.insert(targetPath);
    targetClaimed = true;
    return true;
}

void HttpDownLoad::releaseTarget()
{
    if (!targetClaimed)
        return;
    QMutexLocker locker(&targetsMutex);
    activeTargets.remove(targetPath);
    targetClaimed = false;
}

bool HttpDownLoad::isCfgValid(qint64 size, qint64 stamp) const
{
    if (!QFileInfo::exists(cfgPath))
        return false;
    QSettings cfg(cfgPath, QSettings::IniFormat);
    cfg.beginGroup(QStringLiteral("cfg"));
    bool sizeOk = false;
    bool stampOk = false;
    const qint64 savedSize = cfg.value(QStringLiteral("size")).toLongLong(&sizeOk);
    const qint64 savedStamp = cfg.value(QStringLiteral("stamp")).toLongLong(&stampOk);
    return sizeOk && stampOk && savedSize == size && savedStamp == stamp;
}

void HttpDownLoad::writeCfg(qint64 size, qint64 stamp) const
{
    QFile::remove(cfgPath);
    QSettings cfg(cfgPath, QSettings::IniFormat);
    cfg.beginGroup(QStringLiteral("cfg"));
    cfg.setValue(QStringLiteral("size"), size);
    cfg.setValue(QStringLiteral("stamp"), stamp);
    cfg.endGroup();
    cfg.sync();
}

void HttpDownLoad::requestFrom(qint64 offset)
{
    startOffset = offset;
    responseChecked = false;
    discardBody = false;
    QNetworkRequest request = makeRequest(downloadUrl);
    if (offset != 0)
        request.setRawHeader("Range", tr("bytes=%1-").arg(offset).toUtf8());
    reply = manager->get(request);
    connect(reply, &QNetworkReply::readyRead, this, &HttpDownLoad::slot_downloadReadyRead);
    connect(reply, &QNetworkReply::downloadProgress, this, &HttpDownLoad::slot_downloadProgress);
    connect(reply, &QNetworkReply::finished, this, &HttpDownLoad::slot_downloadFinished);
    connect(reply, &QNetworkReply::errorOccurred, this, &HttpDownLoad::slot_downloadError);
}

bool HttpDownLoad::acceptResponse()
{
    if (responseChecked)
        return true;
    responseChecked = true;
    const int status = httpStatus(reply);
    if (startOffset > 0) {
        if (status == 206) {
            qint64 first = 0;
            qint64 total = 0;
            const bool parsed = parseContentRange(reply->rawHeader("Content-Range"), &first, &total);
            if (parsed && first == startOffset && (total < 0 || remoteSize <= 0 || total == remoteSize))
                return true;
            restartFromZero();
            return false;
        }
        if (status == 416) {
            restartFromZero();
            return false;
        }
        if (status >= 200 && status <= 299) {
            // The whole file is coming: what was present is replaced from its first byte.
            tempFile->resize(0);
            tempFile->seek(0);
            startOffset = 0;
            return true;
        }
    }
    // An error page or an unfollowed redirect never goes into the file.
    if (status < 200 || status > 299)
        discardBody = true;
    return true;
}

void HttpDownLoad::restartFromZero()
{
    releaseReply();
    tempFile->resize(0);
    tempFile->seek(0);
    requestFrom(0);
}

void HttpDownLoad::slot_downloadReadyRead()
{
    if (ended || !reply)
        return;
    if (downloadInterface && downloadInterface->isCancelled()) {
        ended = true;
        deleteLater();
        return;
    }
    if (!acceptResponse())
        return;
    const QByteArray data = reply->readAll();
    if (discardBody || !tempFile || !tempFile->isOpen())
        return;
    if (tempFile->write(data) != data.size()) {
        // Disk full or similar: the transfer cannot succeed any more.
        discardBody = true;
        reply->abort();
    }
}

void HttpDownLoad::slot_downloadProgress(qint64 received, qint64 total)
{
    if (ended || !reply)
        return;
    if (reply->error() != QNetworkReply::NoError) {
        LuLogger::instance()->errorLog(
            QStringLiteral("slot_downloadProgress下载异常:%1,%2").arg(downloadUrl.toString(), reply->errorString()));
        return;
    }
    if (!acceptResponse() || !downloadInterface)
        return;
    const int percent = progressPercent(received, total, startOffset);
    if (percent >= 0)
        emit downloadInterface->sigDownloadProgress(percent, downloadInterface->taskId());
}

void HttpDownLoad::slot_downloadFinished()
{
    if (ended || !reply || sender() != reply)
        return;
    if (!responseChecked && httpStatus(reply) != 0 && !acceptResponse())
        return;

    const int status = httpStatus(reply);
    bool ok = reply->error() == QNetworkReply::NoError && !discardBody && status >= 200 && status <= 299;
    if (!ok) {
        LuLogger::instance()->errorLog(
            QStringLiteral("slot_downloadFinished下载异常:%1,%2").arg(downloadUrl.toString(), reply->errorString()));
        closeTempFile();
        releaseTarget();
        report(false, targetPath);
    } else {
        const QByteArray rest = reply->readAll();
        if (!rest.isEmpty())
            ok = tempFile->write(rest) == rest.size();
        tempFile->flush();
        // A connection that broke off early can still end without an error: a file shorter or longer
        // than the probe announced is no success, and its ".tmp" stays for the next task to sort out.
        if (ok && remoteSize > 0 && tempFile->size() != remoteSize) {
            ok = false;
            LuLogger::instance()->errorLog(QStringLiteral("slot_downloadFinished下载异常:%1,%2")
                                               .arg(downloadUrl.toString(), reply->errorString()));
        }
        ok = ok && tempFile->rename(targetPath);
        if (ok)
            QFile::remove(cfgPath);
        // The target is free for the next task before anybody hears of the end.
        closeTempFile();
        releaseTarget();
        report(ok, targetPath);
    }
    releaseReply();
    closeTempFile();
    releaseTarget();
    ended = true;
    deleteLater();
}

void HttpDownLoad::slot_downloadError(QNetworkReply::NetworkError code)
{
    Q_UNUSED(code)
}

void HttpDownLoad::report(bool ok, const QString& text)
{
    if (downloadInterface)
        emit downloadInterface->sigDownFinished(ok, text, downloadInterface->taskId());
}

void HttpDownLoad::releaseReply()
{
    if (!reply)
        return;
    disconnect(reply, nullptr, this, nullptr);
    if (reply->isRunning())
        reply->abort();
    reply->deleteLater();
    reply = nullptr;
}

void HttpDownLoad::closeTempFile()
{
    if (!tempFile)
        return;
    if (tempFile->isOpen()) {
        tempFile->flush();
        tempFile->close();
    }
    delete tempFile;
    tempFile = nullptr;
}
