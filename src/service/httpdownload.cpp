/*
 * Downloads one URL into a folder and can resume what an earlier task left behind. startDownload
 * waits for a HEAD probe, derives the target name, claims it, and compares the probed size and
 * time with a ".cfg" file to decide whether the ".tmp" may be continued. The slots then append the
 * body, and slot_downloadFinished checks the length and renames the ".tmp" to the target. setUrl,
 * setSaveDir and setInterface belong before startDownload. The object deletes itself through
 * deleteLater when it ends, so its owner must not delete it as well or use it afterwards.
 */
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
#include "core/luserversettings.h"
#include "service/httpdownloadinterface.h"

namespace {

// Marks a missing or unusable modification time; real stamps are kept below it.
constexpr qint64 s_noStamp = 4294967295LL;

// Targets with a task writing their ".tmp"; two tasks never append to the same file at once.
QMutex s_targetsMutex;
QSet<QString> s_activeTargets;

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
    // Without an HTTP answer the attribute is empty and this gives 0.
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

} // namespace

HttpDownLoad::HttpDownLoad(QNetworkAccessManager* accessManager)
    : m_manager(accessManager)
{
}

HttpDownLoad::~HttpDownLoad()
{
    // The reply goes first so that no slot can write any more, and the file is closed before the
    // target is freed for another task. The cancel path in slot_downloadReadyRead relies on this
    // clean-up.
    releaseReply();
    closeTempFile();
    releaseTarget();
}

void HttpDownLoad::setUrl(const QUrl& url)
{
    m_downloadUrl = url;
}

QUrl HttpDownLoad::url() const
{
    return m_downloadUrl;
}

void HttpDownLoad::setSaveDir(const QString& path)
{
    QDir().mkpath(path);
    m_saveDir = QDir::toNativeSeparators(path);
    // The target path is built by plain joining, so the folder must end with a separator.
    if (!m_saveDir.isEmpty() && !m_saveDir.endsWith(QDir::separator()))
        m_saveDir += QDir::separator();
}

void HttpDownLoad::setInterface(HttpDownloadInterface* listener)
{
    m_downloadInterface = listener;
}

QString HttpDownLoad::targetFileName(const QUrl& url)
{
    // Decoding comes before the split, so an encoded slash separates too: "/a/b%2Fc.zip" gives
    // "c.zip". The query is not part of the path, and a path ending in a slash gives an empty
    // name.
    QString name = QFileInfo(url.path(QUrl::FullyDecoded)).fileName();
    QString clean;
    clean.reserve(name.size());
    for (const QChar c : qAsConst(name)) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
            continue;
        clean.append(c);
    }
    // Both names mean folders; the empty result makes startDownload report a failure.
    if (clean == QLatin1String(".") || clean == QLatin1String(".."))
        return QString();
    return clean;
}

int HttpDownLoad::progressPercent(qint64 received, qint64 total, qint64 offset)
{
    // An unknown total or a zero divisor gives -1, which the caller skips. After resuming at 500,
    // 250 of 500 new bytes count as (250 + 500) * 100 / 1000 = 75.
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
        return s_noStamp;
    const qint64 seconds = time.toSecsSinceEpoch();
    // Times before 1970 or too large share the marker with missing ones, so two probes without a
    // usable time still match each other.
    return seconds < 0 || seconds >= s_noStamp ? s_noStamp : seconds;
}

void HttpDownLoad::startDownload()
{
    if (!LuHttpClient::isHttpUrl(m_downloadUrl)) {
        report(false,
            QStringLiteral("访问网址错误: %1，访问路径：%2")
                .arg(int(QNetworkReply::ProtocolUnknownError))
                .arg(m_downloadUrl.path(QUrl::FullyDecoded)));
        m_ended = true;
        deleteLater();
        return;
    }

    if (!m_manager) {
        endQuietly();
        return;
    }
    QNetworkRequest probeRequest = makeRequest(m_downloadUrl);
    probeRequest.setTransferTimeout(LuServerSettings::requestTimeoutMs());
    m_probe = m_manager->head(probeRequest);
    // stop() aborts the probe through m_probe; the local pointer serves to read the headers once
    // m_probe is cleared.
    QNetworkReply* probe = m_probe;
    QEventLoop loop;
    connect(probe, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // Other events run on this object while the loop waits, stop() among them, so the state has to
    // be checked again afterwards.
    loop.exec();

    // The wait also returns when the thread is asked to quit, and the manager (with the probe) may
    // have gone meanwhile: such a task ends without touching either.
    if (m_ended || !m_probe || !m_manager || !m_probe->isFinished()) {
        if (m_probe) {
            m_probe->disconnect(this);
            m_probe->abort();
            m_probe->deleteLater();
        }
        m_probe = nullptr;
        endQuietly();
        return;
    }
    // From here on stop() must take its normal path and not wait for a probe that is done.
    m_probe = nullptr;

    if (probe->error() != QNetworkReply::NoError) {
        report(false,
            QStringLiteral("访问网址错误: %1，访问路径：%2")
                .arg(int(probe->error()))
                .arg(m_downloadUrl.path(QUrl::FullyDecoded)));
        probe->deleteLater();
        m_ended = true;
        deleteLater();
        return;
    }
    // A missing length becomes 0, which the later checks take as unknown.
    m_remoteSize = probe->header(QNetworkRequest::ContentLengthHeader).toLongLong();
    const qint64 stamp = stampFromDateTime(probe->header(QNetworkRequest::LastModifiedHeader));
    probe->deleteLater();

    const QString fileName = targetFileName(m_downloadUrl);
    if (fileName.isEmpty()) {
        // Nothing to name the file after: the folder itself is no download.
        report(false, m_saveDir);
        m_ended = true;
        deleteLater();
        return;
    }
    m_targetPath = m_saveDir + fileName;
    // Unfinished data is kept under ".tmp", so a file with the target name counts as done and its
    // size is not compared.
    if (QFileInfo::exists(m_targetPath)) {
        report(true, m_targetPath);
        m_ended = true;
        deleteLater();
        return;
    }
    if (!claimTarget()) {
        report(false, m_targetPath);
        m_ended = true;
        deleteLater();
        return;
    }

    m_tempPath = m_targetPath + QStringLiteral(".tmp");
    m_cfgPath = m_targetPath + QStringLiteral(".cfg");
    // Leftover bytes may be continued only if they belong to the same size and stamp; otherwise
    // old and new content would be mixed in one file.
    if (!isCfgValid(m_remoteSize, stamp)) {
        writeCfg(m_remoteSize, stamp);
        QFile::remove(m_tempPath);
    }

    m_tempFile = new QFile(m_tempPath);
    // ReadWrite keeps the bytes already there, where plain WriteOnly would empty the file.
    if (!m_tempFile->open(QIODevice::ReadWrite)) {
        report(false, m_targetPath);
        closeTempFile();
        m_ended = true;
        deleteLater();
        return;
    }
    const qint64 present = m_tempFile->size();
    m_tempFile->seek(present);
    requestFrom(present);
}

bool HttpDownLoad::claimTarget()
{
    // The look-up and the insertion share one lock, so two threads cannot both claim a target.
    QMutexLocker locker(&s_targetsMutex);
    if (s_activeTargets.contains(m_targetPath))
        return false;
    s_activeTargets.insert(m_targetPath);
    m_targetClaimed = true;
    return true;
}

void HttpDownLoad::releaseTarget()
{
    // Only a task that holds the claim may remove it; one that was refused would otherwise free
    // the target under the task still writing.
    if (!m_targetClaimed)
        return;
    QMutexLocker locker(&s_targetsMutex);
    s_activeTargets.remove(m_targetPath);
    m_targetClaimed = false;
}

bool HttpDownLoad::isCfgValid(qint64 size, qint64 stamp) const
{
    if (!QFileInfo::exists(m_cfgPath))
        return false;
    QSettings cfg(m_cfgPath, QSettings::IniFormat);
    cfg.beginGroup(QStringLiteral("cfg"));
    bool sizeOk = false;
    bool stampOk = false;
    const qint64 savedSize = cfg.value(QStringLiteral("size")).toLongLong(&sizeOk);
    const qint64 savedStamp = cfg.value(QStringLiteral("stamp")).toLongLong(&stampOk);
    // A missing or unreadable number counts as a mismatch, which leads to a fresh start.
    return sizeOk && stampOk && savedSize == size && savedStamp == stamp;
}

void HttpDownLoad::writeCfg(qint64 size, qint64 stamp) const
{
    QFile::remove(m_cfgPath);
    QSettings cfg(m_cfgPath, QSettings::IniFormat);
    cfg.beginGroup(QStringLiteral("cfg"));
    cfg.setValue(QStringLiteral("size"), size);
    cfg.setValue(QStringLiteral("stamp"), stamp);
    cfg.endGroup();
    cfg.sync();
}

void HttpDownLoad::requestFrom(qint64 offset)
{
    if (!m_manager) {
        endQuietly();
        return;
    }
    // These fields describe a single reply and are reset here because restartFromZero sends a
    // second request.
    m_startOffset = offset;
    m_responseChecked = false;
    m_discardBody = false;
    QNetworkRequest request = makeRequest(m_downloadUrl);
    if (offset != 0)
        request.setRawHeader("Range", tr("bytes=%1-").arg(offset).toUtf8());
    // A server that stops sending fails the transfer; what arrived stays for the next task.
    request.setTransferTimeout(LuServerSettings::requestTimeoutMs());
    m_reply = m_manager->get(request);
    connect(m_reply, &QNetworkReply::readyRead, this, &HttpDownLoad::slot_downloadReadyRead);
    connect(m_reply, &QNetworkReply::downloadProgress, this, &HttpDownLoad::slot_downloadProgress);
    connect(m_reply, &QNetworkReply::finished, this, &HttpDownLoad::slot_downloadFinished);
    connect(m_reply, &QNetworkReply::errorOccurred, this, &HttpDownLoad::slot_downloadError);
}

bool HttpDownLoad::acceptResponse()
{
    // Judges a reply once, from whichever slot runs first, before any of its body is written.
    // False means that the reply was replaced, so the caller must return at once. A refused body
    // still gives true and is marked by m_discardBody.
    if (m_responseChecked)
        return true;
    m_responseChecked = true;
    const int status = httpStatus(m_reply);
    if (m_startOffset > 0) {
        if (status == 206) {
            qint64 first = 0;
            qint64 total = 0;
            const bool parsed = parseContentRange(m_reply->rawHeader("Content-Range"), &first, &total);
            // For a resume at 500 of 1000 bytes, "bytes 500-999/1000" fits; another start or
            // another known total would corrupt the file, so the transfer begins again.
            if (parsed && first == m_startOffset && (total < 0 || m_remoteSize <= 0 || total == m_remoteSize))
                return true;
            restartFromZero();
            return false;
        }
        // The server has nothing from that offset on, as when the ".tmp" already holds all 1000
        // bytes and "bytes=1000-" was asked for.
        if (status == 416) {
            restartFromZero();
            return false;
        }
        if (status >= 200 && status <= 299) {
            // The whole file is coming: what was present is replaced from its first byte.
            m_tempFile->resize(0);
            m_tempFile->seek(0);
            // Progress adds this offset to the received bytes, so it must fall to 0 with the file.
            m_startOffset = 0;
            return true;
        }
    }
    // An error page or an unfollowed redirect never goes into the file.
    if (status < 200 || status > 299)
        m_discardBody = true;
    return true;
}

void HttpDownLoad::restartFromZero()
{
    // The old reply is disconnected first, so its end cannot finish the task. The new request
    // starts at 0 and skips the range checks, so it cannot lead back here.
    releaseReply();
    m_tempFile->resize(0);
    m_tempFile->seek(0);
    requestFrom(0);
}

void HttpDownLoad::slot_downloadReadyRead()
{
    if (m_ended || !m_reply)
        return;
    // Cancelling is noticed when data arrives. The task then ends without a report, and the ".tmp"
    // stays for a later resume.
    if (m_downloadInterface && m_downloadInterface->isCancelled()) {
        m_ended = true;
        deleteLater();
        return;
    }
    if (!acceptResponse())
        return;
    const QByteArray data = m_reply->readAll();
    if (m_discardBody || !m_tempFile || !m_tempFile->isOpen())
        return;
    if (m_tempFile->write(data) != data.size()) {
        // Disk full or similar: the transfer cannot succeed any more.
        m_discardBody = true;
        // abort() makes the reply emit finished, and that slot reports the failure and releases
        // the file, so nothing may follow this call.
        m_reply->abort();
    }
}

void HttpDownLoad::slot_downloadProgress(qint64 received, qint64 total)
{
    if (m_ended || !m_reply)
        return;
    if (m_reply->error() != QNetworkReply::NoError) {
        LuLogger::instance()->errorLog(QStringLiteral("slot_downloadProgress下载异常:%1,%2")
                                           .arg(m_downloadUrl.toString(), m_reply->errorString()));
        return;
    }
    // Progress can be signalled before readyRead, and the check may still change m_startOffset,
    // which the percentage needs.
    if (!acceptResponse() || !m_downloadInterface)
        return;
    const int percent = progressPercent(received, total, m_startOffset);
    if (percent >= 0)
        emit m_downloadInterface->sigDownloadProgress(percent, m_downloadInterface->taskId());
}

void HttpDownLoad::slot_downloadFinished()
{
    if (m_ended || !m_reply || sender() != m_reply)
        return;
    // A reply without a body can finish before any other slot has judged it. Status 0 means that
    // no HTTP answer came, so there is nothing to judge.
    if (!m_responseChecked && httpStatus(m_reply) != 0 && !acceptResponse())
        return;

    const int status = httpStatus(m_reply);
    bool ok = m_reply->error() == QNetworkReply::NoError && !m_discardBody && status >= 200 && status <= 299;
    if (!ok) {
        LuLogger::instance()->errorLog(QStringLiteral("slot_downloadFinished下载异常:%1,%2")
                                           .arg(m_downloadUrl.toString(), m_reply->errorString()));
        closeTempFile();
        releaseTarget();
        report(false, m_targetPath);
    } else {
        // Takes what is still buffered in the reply, so that the length check sees the whole body.
        const QByteArray rest = m_reply->readAll();
        if (!rest.isEmpty())
            ok = m_tempFile->write(rest) == rest.size();
        m_tempFile->flush();
        // A connection that broke off early can still end without an error: a file shorter or longer
        // than the probe announced is no success, and its ".tmp" stays for the next task to sort out.
        if (ok && m_remoteSize > 0 && m_tempFile->size() != m_remoteSize) {
            ok = false;
            LuLogger::instance()->errorLog(QStringLiteral("slot_downloadFinished下载异常:%1,%2")
                                               .arg(m_downloadUrl.toString(), m_reply->errorString()));
        }
        // QFile::rename closes the file first and refuses an existing target; the task then
        // reports a failure and the ".tmp" remains.
        ok = ok && m_tempFile->rename(m_targetPath);
        if (ok)
            QFile::remove(m_cfgPath);
        // The target is free for the next task before anybody hears of the end.
        closeTempFile();
        releaseTarget();
        report(ok, m_targetPath);
    }
    // Both branches have already closed the file and freed the target; the repeated calls below
    // find nothing left to do.
    releaseReply();
    closeTempFile();
    releaseTarget();
    m_ended = true;
    deleteLater();
}

void HttpDownLoad::slot_downloadError(QNetworkReply::NetworkError code)
{
    // The reply also emits finished after an error, and slot_downloadFinished handles the failure
    // there.
    Q_UNUSED(code)
}

void HttpDownLoad::stop()
{
    if (m_ended)
        return;
    // Set before the abort, because that wakes the loop in startDownload, which looks at this
    // flag. The listener gets no finished signal for a stopped task.
    m_ended = true;
    if (m_probe) {
        // The probe's wait returns now and ends the task there, where it is on the stack.
        m_probe->abort();
        return;
    }
    endQuietly();
}

void HttpDownLoad::endQuietly()
{
    // Sends no signal to the listener and leaves the ".tmp" and ".cfg" for a later task.
    releaseReply();
    closeTempFile();
    releaseTarget();
    m_ended = true;
    deleteLater();
}

void HttpDownLoad::report(bool ok, const QString& text)
{
    // The text is the target path on success; on failure it may be a path or a message.
    if (m_downloadInterface)
        emit m_downloadInterface->sigDownFinished(ok, text, m_downloadInterface->taskId());
}

void HttpDownLoad::releaseReply()
{
    if (!m_reply)
        return;
    // Disconnecting comes before the abort, which would otherwise call slot_downloadFinished from
    // in here. deleteLater is needed because this can run inside one of the reply's own signals.
    disconnect(m_reply, nullptr, this, nullptr);
    if (m_reply->isRunning())
        m_reply->abort();
    m_reply->deleteLater();
    m_reply = nullptr;
}

void HttpDownLoad::closeTempFile()
{
    // Returning on null lets the several ending paths call this more than once.
    if (!m_tempFile)
        return;
    if (m_tempFile->isOpen()) {
        m_tempFile->flush();
        m_tempFile->close();
    }
    delete m_tempFile;
    m_tempFile = nullptr;
}
