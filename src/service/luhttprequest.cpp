/*
 * Carries one service call from startRequest() to its answer. startRequest() only emits a signal,
 * which brings the subclass's slotRequest() to the thread the object lives on; that builds a
 * request, usually through sendCall(), and hands it to m_client. The client's result returns to
 * requestFinished(), which passes a body to messageParsing() or answers a network failure itself.
 * Both paths end in finishRequest(), so an object serves one call and is not reused.
 */
#include "service/luhttprequest.h"

#include <QNetworkRequest>
#include <QUrl>

#include "core/lulogger.h"
#include "core/luserversettings.h"
#include "core/lustudentsettings.h"
#include "service/luhttpclient.h"
#include "service/luhttperrordelegate.h"
#include "service/lulogmasker.h"

LuHttpRequest::LuHttpRequest(QObject* parent)
    : QObject(parent)
    , m_client(new LuHttpClient(this))
{
    // A service that takes the call and never answers must not hold the caller's wait for ever.
    m_client->setTimeout(LuServerSettings::requestTimeoutMs());
    // The client is a child and moves threads together with the request, so this call stays
    // direct. It is connected before a delegate can be, which puts the request's own handling
    // first.
    connect(m_client, qOverload<bool, const QString&, const QByteArray&>(&LuHttpClient::requestFinished), this,
        &LuHttpRequest::requestFinished);
    // Qt picks direct or queued at each emit, not here: after moveToThread() the slot runs on the
    // new thread, whose event loop must be running.
    connect(this, &LuHttpRequest::startRequestSignal, this, &LuHttpRequest::slotRequest, Qt::AutoConnection);
}

LuHttpRequest::~LuHttpRequest()
{
    // The delegates stay on the creator's thread; they go when their request goes.
    for (const QPointer<LuHttpErrorDelegate>& delegate : qAsConst(m_delegates)) {
        // The pointer is null when the delegate was already deleted elsewhere.
        if (delegate)
            delegate->deleteLater();
    }
}

void LuHttpRequest::startRequest()
{
    emit startRequestSignal();
}

void LuHttpRequest::setErrorDelegate(LuHttpErrorDelegate* delegate)
{
    if (!delegate)
        return;
    m_delegates.append(delegate);
    // The sender is the client, not this object, so the disconnect() in finishRequest() does not
    // cut the delegate off from the same answer.
    connect(m_client, qOverload<bool, const QString&, const QByteArray&>(&LuHttpClient::requestFinished), delegate,
        &LuHttpErrorDelegate::httpErrorSlot);
}

void LuHttpRequest::abort()
{
    m_client->abort();
}

void LuHttpRequest::post(const QUrl& url, const QByteArray& body)
{
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setHeader(QNetworkRequest::ContentLengthHeader, body.size());
    m_client->sendRequest(LuHttpOperation::Post, request, body);
}

void LuHttpRequest::get(const QUrl& url)
{
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    m_client->sendRequest(LuHttpOperation::Get, request, QByteArray());
}

QNetworkRequest LuHttpRequest::serviceRequest(const QString& pathAndQuery, bool withToken)
{
    QNetworkRequest request(QUrl(LuServerSettings::serverApi() + pathAndQuery));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    // The token is read when the request is built, so one saved after the object was created is
    // still the one sent.
    if (withToken)
        request.setRawHeader("access-token", LuStudentSettings::accessToken().toUtf8());
    return request;
}

void LuHttpRequest::sendCall(
    LuHttpOperation operation, const QString& pathAndQuery, TokenUse token, const QByteArray& body, SendLog log)
{
    QNetworkRequest request = serviceRequest(pathAndQuery, token == WithToken);
    if (operation == LuHttpOperation::Put || operation == LuHttpOperation::Post)
        request.setHeader(QNetworkRequest::ContentLengthHeader, body.size());
    m_client->sendRequest(operation, request, body);
    if (log != NoSendLog)
        logRequest(request.url(), log == LogUrlAndBody ? body : QByteArray());
}

void LuHttpRequest::answerReply(const QByteArray& body, StatusDecoder decode, const ReplyLog& log)
{
    LuReplyStatus status;
    const bool ok = decode(body, &status);
    logOutcome(log, ok);
    // This must precede finishRequest(), which drops the listeners.
    emit requestFinishedSignal(ok, status.errorCode, status.errorMessage);
    finishRequest();
}

void LuHttpRequest::logRequest(const QUrl& url, const QByteArray& body)
{
    // Masked apart (the body on its own is a JSON document), then cut to one line of bounded length;
    // of a long body only the head is looked at.
    qint64 leftOut = 0;
    // leftOut lets oneLine() count the unread part too. With a limit of 1000, a 5000-character
    // ASCII body is read for 2 * 1000 + 64 = 2064 characters and leftOut becomes 2936, or more if
    // the cut splits a secret.
    const QString head = LuLogMasker::maskedHead(body, LuLogMasker::s_maxLineLength, &leftOut);
    LuLogger::instance()->debugLog(
        LuLogMasker::oneLine(LuLogMasker::mask(url.toString()) + head, LuLogMasker::s_maxLineLength, leftOut));
}

void LuHttpRequest::logOutcome(const QString& label, const QString& words)
{
    LuLogger::instance()->debugLog(label + QLatin1Char(' ') + words);
}

void LuHttpRequest::logOutcome(const ReplyLog& log, bool ok)
{
    if (log.label.isEmpty())
        return;
    if (ok)
        logOutcome(log.label, QStringLiteral("正常返回"));
    else
        logOutcome(
            log.label, log.failure == JsonError ? QStringLiteral("json解析异常") : QStringLiteral("数据返回异常"));
}

void LuHttpRequest::finishRequest()
{
    // Drops the connections of this object's own signals. Deletion waits for the event loop
    // because this usually runs inside a signal of m_client, a child that would be destroyed while
    // still emitting.
    disconnect();
    deleteLater();
}

void LuHttpRequest::requestFinished(bool ok, const QString& text, const QByteArray& body)
{
    Q_UNUSED(text)
    replyFinished();
    if (m_logReplyBody)
        LuLogger::instance()->debugLog(LuLogMasker::maskedLine(body));
    // ok speaks for the transport only; an error reported inside the body is found by the decoder
    // that messageParsing() uses.
    if (ok) {
        messageParsing(body);
        return;
    }
    emit requestFinishedSignal(false, -1, QStringLiteral("网络异常"));
    finishRequest();
}
