/*
 * Carries one HTTP call from the send to its requestFinished signal. A send drops the previous
 * reply, wires up the new one in watchReply and starts the clock; arriving bytes gather in
 * m_receivedData until the finished slot chooses between success, failure and a redirect, which is
 * issued again on the same clock. Failures go through fail(), which resets the timer, body and
 * redirect count before it reports. A reply is disconnected before it is given up, so that its
 * late signals cannot end the next call.
 */
#include "service/luhttpclient.h"

#include <QHttpMultiPart>
#include <QMetaEnum>
#include <QNetworkReply>
#include <QTimer>
#include <QUrl>
#include <QtDebug>

#include "core/lulogger.h"
#include "service/lulogmasker.h"
#include "service/lunetworkaccessmanager.h"

namespace {
const int s_maxRedirects = 10;

int effectivePort(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.port(scheme == QLatin1String("https") ? 443 : scheme == QLatin1String("http") ? 80 : -1);
}
} // namespace

LuHttpClient::LuHttpClient(QObject* parent)
    : QObject(parent)
    , m_manager(new LuNetworkAccessManager(this))
{
}

LuHttpClient::~LuHttpClient()
{
    if (m_reply) {
        // abort() can emit finished before it returns; the flag and the disconnect keep that
        // signal out of a client that is being destroyed.
        m_aborted = true;
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
        m_reply = nullptr;
    }
}

QNetworkReply* LuHttpClient::sendRequest(
    LuHttpOperation operation, const QNetworkRequest& request, const QByteArray& body)
{
    QNetworkReply* newReply = issue(operation, request, body);
    // Redirects call issue() directly and so share this clock: with a WholeCall limit of 5000 ms,
    // a redirect answered after 3000 ms leaves its target 2000 ms.
    startClock();
    return newReply;
}

QNetworkReply* LuHttpClient::issue(LuHttpOperation operation, const QNetworkRequest& request, const QByteArray& body)
{
    m_operation = operation;
    dropReply();
    // On a redirect body refers to m_requestBody itself, and assigning a QByteArray to itself is
    // harmless.
    m_requestBody = body;
    m_request = request;
    m_multiPartReply = false;
    QNetworkReply* newReply = m_manager->request(operation, request, body);
    watchReply(newReply);
    return newReply;
}

QNetworkReply* LuHttpClient::get(const QUrl& url)
{
    return sendRequest(LuHttpOperation::Get, QNetworkRequest(url), QByteArray());
}

QNetworkReply* LuHttpClient::postMultiPart(const QNetworkRequest& request, QHttpMultiPart* multiPart)
{
    dropReply();
    // postMultiPart leaves m_operation and m_requestBody as an earlier call set them, so this flag
    // is what stops a redirect from sending that old data.
    m_multiPartReply = true;
    QNetworkReply* newReply = m_manager->post(request, multiPart);
    watchReply(newReply);
    startClock();
    return newReply;
}

void LuHttpClient::dropReply()
{
    if (!m_reply)
        return;
    m_reply->disconnect(this);
    // Deletion must wait for the event loop: on a redirect this runs inside a slot called by the
    // same reply's finished signal.
    m_reply->deleteLater();
    m_reply = nullptr;
}

void LuHttpClient::setTimeout(int ms, Bound bound)
{
    // A negative time becomes 0, which startClock takes as no limit.
    m_timeoutMs = qMax(0, ms);
    m_timeoutBound = bound;
}

int LuHttpClient::timeout() const
{
    return m_timeoutMs;
}

LuHttpClient::Bound LuHttpClient::timeoutBound() const
{
    return m_timeoutBound;
}

void LuHttpClient::moved()
{
    // Requiring an active timer keeps progress from starting a clock for a call without a limit,
    // or reviving one that has stopped.
    if (m_timeoutBound == Bound::Stall && m_timeoutTimer && m_timeoutTimer->isActive())
        m_timeoutTimer->start(m_timeoutMs);
}

void LuHttpClient::startClock()
{
    // Without a limit or a reply, a clock left over from an earlier call must stop too, or it
    // would end this one.
    if (m_timeoutMs <= 0 || !m_reply) {
        if (m_timeoutTimer)
            m_timeoutTimer->stop();
        return;
    }
    if (!m_timeoutTimer) {
        m_timeoutTimer = new QTimer(this);
        m_timeoutTimer->setSingleShot(true);
        // A coarse timer may fire up to 5 % early; the time-out is a lower bound.
        m_timeoutTimer->setTimerType(Qt::PreciseTimer);
        connect(m_timeoutTimer, &QTimer::timeout, this, &LuHttpClient::timedOut);
    }
    m_timeoutTimer->start(m_timeoutMs);
}

void LuHttpClient::timedOut()
{
    if (!m_reply || m_aborted)
        return;
    if (m_timeoutBound == Bound::Stall) {
        LuLogger::instance()->errorLog(LuLogMasker::mask(m_reply->url().toString())
            + QStringLiteral(" http transfer stalled: nothing moved for %1 ms").arg(m_timeoutMs));
        qWarning("LuHttpClient: transfer stalled");
    } else {
        LuLogger::instance()->errorLog(LuLogMasker::mask(m_reply->url().toString())
            + QStringLiteral(" http request timed out after %1 ms").arg(m_timeoutMs));
        qWarning("LuHttpClient: request timed out");
    }
    // The reply goes without a word: the call's one report is the failure below.
    m_reply->disconnect(this);
    m_reply->abort();
    m_reply->deleteLater();
    m_reply = nullptr;
    // Comes last, with m_reply already null, because a receiver may send its next call from within
    // the signal.
    fail(m_timeoutBound == Bound::Stall ? QStringLiteral("Transfer stalled") : QStringLiteral("Request timed out"));
}

void LuHttpClient::watchReply(QNetworkReply* newReply)
{
    m_reply = newReply;
    // Also drops the body of a redirect answer, which would otherwise stand in front of the
    // target's body.
    m_receivedData.clear();
    if (!m_reply)
        return;
    // qOverload picks the slot without parameters; the signal that reports the end of the call has
    // the same name.
    connect(m_reply, &QNetworkReply::finished, this, qOverload<>(&LuHttpClient::requestFinished));
    connect(m_reply, &QNetworkReply::readyRead, this, &LuHttpClient::readyRead);
    connect(m_reply, &QNetworkReply::downloadProgress, this, &LuHttpClient::downloadProgressed);
    connect(m_reply, &QNetworkReply::uploadProgress, this, &LuHttpClient::moved);
}

void LuHttpClient::abort()
{
    if (!m_reply || m_aborted)
        return;
    // The reply goes without a word, whatever Qt reports of it; the call's one report is the failure
    // below, and the client stays usable for its next call.
    QNetworkReply* reply = m_reply;
    m_reply = nullptr;
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
    // The reply can still be read here, since deleteLater() frees it only after control is back in
    // the event loop.
    LuLogger::instance()->errorLog(LuLogMasker::mask(reply->url().toString())
        + QStringLiteral("http request finished with error : ")
        + QString::number(int(QNetworkReply::OperationCanceledError)));
    fail(QStringLiteral("Operation canceled"));
}

QString LuHttpClient::url() const
{
    return m_request.url().toString();
}

bool LuHttpClient::isHttpUrl(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty()
        && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

bool LuHttpClient::isRedirectAllowed(const QUrl& from, const QUrl& to)
{
    if (!from.isValid() || !to.isValid())
        return false;
    // Same origin only; this also rules out https to http.
    return from.scheme().compare(to.scheme(), Qt::CaseInsensitive) == 0
        && from.host().compare(to.host(), Qt::CaseInsensitive) == 0 && effectivePort(from) == effectivePort(to);
}

void LuHttpClient::setReplyLimit(qint64 bytes)
{
    m_replyLimit = bytes;
}

qint64 LuHttpClient::replyLimit() const
{
    return m_replyLimit;
}

void LuHttpClient::readyRead()
{
    if (!m_reply)
        return;
    moved();
    appendAvailable();
}

// The size is tested before reading, so the stored body never exceeds the limit: with 16777216
// allowed and 16777000 held, 216 more bytes are taken and 217 fail the call. After false the
// caller must return at once, as the reply is gone and the failure is already reported.
bool LuHttpClient::appendAvailable()
{
    if (m_receivedData.size() + m_reply->bytesAvailable() <= m_replyLimit) {
        m_receivedData += m_reply->readAll();
        return true;
    }
    // Nothing of an oversized body is kept: the reply goes at once and the call fails.
    LuLogger::instance()->errorLog(LuLogMasker::mask(m_reply->url().toString())
        + QStringLiteral(" reply larger than %1 bytes refused").arg(m_replyLimit));
    m_reply->disconnect(this);
    m_reply->abort();
    m_reply->deleteLater();
    m_reply = nullptr;
    fail(QStringLiteral("Reply too large"));
    return false;
}

void LuHttpClient::downloadProgressed(qint64 bytesReceived, qint64 bytesTotal)
{
    moved();
    // Qt gives -1 while the total size is unknown; such progress restarts a stall clock but is not
    // passed on.
    if (bytesTotal != -1)
        emit downloadProgress(bytesReceived, bytesTotal);
}

void LuHttpClient::fail(const QString& text)
{
    if (m_timeoutTimer)
        m_timeoutTimer->stop();
    m_receivedData.clear();
    m_redirectCount = 0;
    // Emitted after the resets, so that a receiver that sends again from its slot does not have
    // its new clock stopped here.
    emit requestFinished(false, text, QByteArray());
}

void LuHttpClient::requestFinished()
{
    if (!m_reply || m_aborted)
        return;
    // Only the reply that is open now may report; a replaced one has been disconnected.
    if (sender() && sender() != m_reply)
        return;

    if (m_reply->error() != QNetworkReply::NoError) {
        const QNetworkReply::NetworkError error = m_reply->error();
        LuLogger::instance()->errorLog(LuLogMasker::mask(m_reply->url().toString())
            + QStringLiteral("http request finished with error : ") + QString::number(int(error)));
        qWarning() << QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(error);
        fail(m_reply->errorString());
        return;
    }
    // Fetches the bytes that no readyRead has taken yet, under the same limit.
    if (!appendAvailable())
        return;

    // Only a 3xx answer sends the client elsewhere: a success that names a Location (a created
    // resource, say) is the answer itself.
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const bool redirect = status >= 300 && status <= 399;
    // The raw header: Qt's parsed LocationHeader drops relative addresses.
    const QByteArray locationText = m_reply->rawHeader("Location").trimmed();
    const QUrl location = QUrl::fromEncoded(locationText);
    // A 3xx answer without a valid Location, such as a 304, is not followed and counts as the
    // answer itself.
    if (redirect && !locationText.isEmpty() && location.isValid() && m_redirectCount < s_maxRedirects) {
        const QUrl from = m_reply->url();
        const QUrl target = from.resolved(location);
        const bool resendsBody
            = m_multiPartReply || m_operation == LuHttpOperation::Put || m_operation == LuHttpOperation::Post;
        if (resendsBody || !isRedirectAllowed(from, target)) {
            LuLogger::instance()->errorLog(LuLogMasker::mask(from.toString())
                + QStringLiteral(" redirect not followed: ") + LuLogMasker::mask(target.toString()));
            fail(QStringLiteral("Redirect not followed"));
            return;
        }
        ++m_redirectCount;
        // The copy takes the original request's headers along; the origin check above keeps them
        // from reaching another host.
        QNetworkRequest next(m_request);
        next.setUrl(target);
        issue(m_operation, next, m_requestBody);
        return;
    }

    if (m_timeoutTimer)
        m_timeoutTimer->stop();
    m_redirectCount = 0;
    emit requestFinished(true, m_reply->header(QNetworkRequest::ContentTypeHeader).toString(), m_receivedData);
}
