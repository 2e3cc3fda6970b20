/*
 * Downloads a queue of URLs one after another, each into the QFile at the same position of a
 * second list. next() opens a file and sendGet() starts its transfer; readyRead() writes the body,
 * and finished() either follows a redirect or closes and reports the file and calls next() again.
 * m_success spans the whole run: one failed file makes the final downloadFinished false, yet the
 * files behind it are still fetched. m_busy turns away a second run meanwhile. The files are
 * opened and closed here but not deleted.
 */
#include "service/luhttpfiledownloader.h"

#include <QFile>
#include <QMetaEnum>
#include <QNetworkRequest>
#include <QTimer>
#include <QtDebug>

#include "core/luserversettings.h"
#include "service/luhttpclient.h"
#include "service/lunetworkaccessmanager.h"

namespace {

constexpr int s_maxRedirects = 10;

// Gives 0 when no status has arrived, as after a failed connection; bodyIsWanted() then rejects it
// like any status outside 200 to 299.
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
    if (m_busy) {
        // Also an empty URL: it must not end the run that is busy.
        qDebug("当前有其他文件正在下载");
        return;
    }
    if (url.url().isEmpty() || !LuHttpClient::isHttpUrl(url) || !file) {
        emit downloadFinished(false);
        return;
    }
    // Stays in force for later runs, since the list overload sets no time of its own.
    m_timeoutSeconds = seconds;
    startRun({ url }, { file });
}

void LuHttpFileDownloader::download(const QList<QUrl>& newUrls, const QList<QFile*>& newFiles)
{
    if (m_busy) {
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
    m_timeoutSeconds = seconds;
}

void LuHttpFileDownloader::setMaxFileSize(qint64 bytes)
{
    // 0 means no limit: both size checks apply only to a value above 0.
    m_maxFileSize = qMax<qint64>(0, bytes);
}

void LuHttpFileDownloader::abort()
{
    // Ends just the current transfer; files still queued are fetched afterwards, and the run
    // reports false.
    if (m_reply)
        emit abortReply();
}

void LuHttpFileDownloader::startRun(const QList<QUrl>& newUrls, const QList<QFile*>& newFiles)
{
    qDebug("download***************begin!");
    m_urls.append(newUrls);
    m_files.append(newFiles);
    m_success = true;
    m_writeFailed = false;
    m_busy = true;
    next();
}

void LuHttpFileDownloader::next()
{
    // Passes over entries that cannot start and returns once a transfer is running. If the second
    // of three files cannot be opened, it is reported right after the first ends and the third
    // starts in the same call.
    while (!m_urls.isEmpty() && !m_files.isEmpty()) {
        const QUrl url = m_urls.takeFirst();
        QFile* file = m_files.takeFirst();
        // Opening comes last in the test because it truncates: a file paired with an unusable URL
        // keeps its content.
        if (file && LuHttpClient::isHttpUrl(url) && file->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            m_currentFile = file;
            m_redirectCount = 0;
            sendGet(url);
            // -1 switches off this timer only; the stall timer in sendGet() runs regardless.
            if (m_timeoutSeconds != -1) {
                if (!m_timeoutTimer) {
                    m_timeoutTimer = new QTimer(this);
                    m_timeoutTimer->setSingleShot(true);
                    // A coarse timer may fire up to 5 % early; the time-out is a lower bound.
                    m_timeoutTimer->setTimerType(Qt::PreciseTimer);
                    connect(m_timeoutTimer, &QTimer::timeout, this, [this] {
                        if (m_reply)
                            m_reply->abort();
                    });
                }
                // A redirect does not restart this timer, because followRedirect() calls sendGet()
                // directly; arriving data do.
                m_timeoutTimer->start(m_timeoutSeconds * 1000);
            }
            return;
        }
        // The test is repeated to tell a failed open, which counts as a write failure, from a
        // missing file or unusable URL.
        if (file && LuHttpClient::isHttpUrl(url)) {
            qCritical().noquote() << QStringLiteral("cannot open ") + file->fileName()
                    + QStringLiteral(" for writing ...");
            m_writeFailed = true;
        }
        m_success = false;
        emit fileDownloadFinished(file);
    }
    qDebug("downLoadFinished %d", m_success ? 1 : 0);
    // Cleared before the signal, so that a receiver can start the next run from its slot.
    m_busy = false;
    emit downloadFinished(m_success);
}

void LuHttpFileDownloader::sendGet(const QUrl& url)
{
    m_reply = LuNetworkAccessManager::instance()->get(QNetworkRequest(url));
    connect(m_reply, &QNetworkReply::finished, this, &LuHttpFileDownloader::finished);
    connect(m_reply, &QNetworkReply::errorOccurred, this, &LuHttpFileDownloader::error);
    connect(m_reply, &QNetworkReply::downloadProgress, this, &LuHttpFileDownloader::downloadProgress);
    connect(m_reply, &QNetworkReply::readyRead, this, &LuHttpFileDownloader::readyRead);
    // This connection runs from the downloader to the reply, so m_reply->disconnect(this) does not
    // remove it; it is undone separately wherever a reply is given up.
    connect(this, &LuHttpFileDownloader::abortReply, m_reply, &QNetworkReply::abort);
    // A server that takes the request and then sends nothing must not hold the run for ever.
    if (!m_stallTimer) {
        m_stallTimer = new QTimer(this);
        m_stallTimer->setSingleShot(true);
        m_stallTimer->setTimerType(Qt::PreciseTimer);
        connect(m_stallTimer, &QTimer::timeout, this, [this] {
            if (!m_reply)
                return;
            qWarning().noquote()
                << QStringLiteral("LuHttpFileDownloader: nothing received for %1 ms").arg(m_stallTimer->interval());
            // Set before abort(), which can run finished() and next() before it returns and so may
            // already report the whole run.
            m_success = false;
            m_reply->abort();
        });
    }
    m_stallTimer->start(LuServerSettings::requestTimeoutMs());
}

void LuHttpFileDownloader::stopTimers()
{
    if (m_timeoutTimer)
        m_timeoutTimer->stop();
    if (m_stallTimer)
        m_stallTimer->stop();
}

// Keeps the text of an error page or a redirect answer out of the target file.
bool LuHttpFileDownloader::bodyIsWanted() const
{
    const int status = httpStatus(m_reply);
    return m_reply->error() == QNetworkReply::NoError && status >= 200 && status <= 299;
}

void LuHttpFileDownloader::readyRead()
{
    if (!m_reply || sender() != m_reply)
        return;
    // Read even if the body is unwanted, so that it does not pile up in the reply.
    const QByteArray data = m_reply->readAll();
    // Both bounds are bounds on a stall: a slow file runs as long as its bytes keep coming.
    if (m_stallTimer)
        m_stallTimer->start();
    if (m_timeoutTimer && m_timeoutTimer->isActive())
        m_timeoutTimer->start();
    // pos() is the number of bytes written so far: with a limit of 1000 and 900 written, a block
    // of 100 is accepted and one of 101 ends the transfer.
    if (m_currentFile && m_maxFileSize > 0 && m_currentFile->pos() + data.size() > m_maxFileSize) {
        qWarning().noquote() << QStringLiteral("LuHttpFileDownloader: body larger than %1 bytes").arg(m_maxFileSize);
        m_success = false;
        m_reply->abort();
        return;
    }
    if (m_currentFile && bodyIsWanted() && m_currentFile->write(data) != data.size())
        failWrite();
}

void LuHttpFileDownloader::failWrite()
{
    // The rest of the body has nowhere to go.
    qWarning().noquote() << QStringLiteral("LuHttpFileDownloader: cannot write ") + m_currentFile->fileName()
            + QStringLiteral(": ") + m_currentFile->errorString();
    m_success = false;
    m_writeFailed = true;
    // finished() also calls this, when the reply has already ended and there is nothing to abort.
    if (m_reply && m_reply->isRunning())
        m_reply->abort();
}

void LuHttpFileDownloader::error(QNetworkReply::NetworkError code)
{
    stopTimers();
    qWarning().noquote() << QStringLiteral("LuHttpFileDownloader::error : code=")
            + QLatin1String(QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(code));
    // Can only turn the result to false, so an earlier file's failure is kept. The file is closed
    // later, in finished().
    m_success = m_success && code == QNetworkReply::NoError;
}

// False leaves the answer to finished(), where a 3xx status is not a wanted body and so fails the
// file.
bool LuHttpFileDownloader::followRedirect()
{
    const int status = httpStatus(m_reply);
    if (m_reply->error() != QNetworkReply::NoError || status < 300 || status > 399)
        return false;
    const QVariant location = m_reply->header(QNetworkRequest::LocationHeader);
    if (!location.isValid() || m_redirectCount >= s_maxRedirects)
        return false;
    const QUrl from = m_reply->url();
    const QUrl target = from.resolved(location.toUrl());
    if (!LuHttpClient::isRedirectAllowed(from, target))
        return false;
    ++m_redirectCount;
    m_reply->disconnect(this);
    disconnect(this, &LuHttpFileDownloader::abortReply, m_reply, nullptr);
    m_reply->deleteLater();
    // The open file is still at its start, since nothing of a 3xx body is written, and the
    // target's body can go straight into it.
    sendGet(target);
    return true;
}

void LuHttpFileDownloader::finished()
{
    if (!m_reply || sender() != m_reply)
        return;
    if (followRedirect())
        return;
    stopTimers();
    if (!bodyIsWanted())
        m_success = false;
    else if (m_reply->bytesAvailable() > 0) {
        const QByteArray rest = m_reply->readAll();
        // The last bytes may arrive without a readyRead, so the size limit is checked here again.
        if (m_maxFileSize > 0 && m_currentFile->pos() + rest.size() > m_maxFileSize)
            m_success = false;
        else if (m_currentFile->write(rest) != rest.size())
            failWrite();
    }

    QFile* file = m_currentFile;
    // A full disk may first show when the buffered rest goes out.
    if (!file->flush() && !m_writeFailed)
        failWrite();
    // Closed before the signal, so that the receiver gets a file it can reopen or rename.
    file->close();
    emit fileDownloadFinished(file);
    m_currentFile = nullptr;
    m_reply->disconnect(this);
    disconnect(this, &LuHttpFileDownloader::abortReply, m_reply, nullptr);
    m_reply->deleteLater();
    // Must be cleared before next(), which stores the following file's reply in the same member.
    m_reply = nullptr;
    next();
}
