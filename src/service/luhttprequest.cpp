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
    , client(new LuHttpClient(this))
{
    connect(client, qOverload<bool, const QString&, const QByteArray&>(&LuHttpClient::requestFinished), this,
        &LuHttpRequest::requestFinished);
    connect(this, &LuHttpRequest::startRequestSignal, this, &LuHttpRequest::slotRequest, Qt::AutoConnection);
}

LuHttpRequest::~LuHttpRequest()
{
    // The delegates stay on the creator's thread; they go when their request goes.
    for (const QPointer<LuHttpErrorDelegate>& delegate : qAsConst(delegates)) {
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
    delegates.append(delegate);
    connect(client, qOverload<bool, const QString&, const QByteArray&>(&LuHttpClient::requestFinished), delegate,
        &LuHttpErrorDelegate::httpErrorSlot);
}

void LuHttpRequest::abort()
{
    client->abort();
}

void LuHttpRequest::post(const QUrl& url, const QByteArray& body)
{
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setHeader(QNetworkRequest::ContentLengthHeader, body.size());
    client->sendRequest(4, request, body);
}

void LuHttpRequest::get(const QUrl& url)
{
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    client->sendRequest(2, request, QByteArray());
}

QNetworkRequest LuHttpRequest::serviceRequest(const QString& pathAndQuery, bool withToken)
{
    QNetworkRequest request(QUrl(LuServerSettings::serverApi() + pathAndQuery));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    if (withToken)
        request.setRawHeader("access-token", LuStudentSettings::accessToken().toUtf8());
    return request;
}

void LuHttpRequest::logRequest(const QUrl& url, const QByteArray& body)
{
    LuLogger::instance()->debugLog(LuLogMasker::mask(url.toString() + QString::fromUtf8(body)));
}

void LuHttpRequest::logOutcome(const QString& label, const QString& words)
{
    LuLogger::instance()->debugLog(label + QLatin1Char(' ') + words);
}

void LuHttpRequest::finishRequest()
{
    disconnect();
    deleteLater();
}

void LuHttpRequest::requestFinished(bool ok, const QString& text, const QByteArray& body)
{
    Q_UNUSED(text)
    replyFinished();
    if (logReplyBody)
        LuLogger::instance()->debugLog(LuLogMasker::mask(body));
    if (ok) {
        messageParsing(body);
        return;
    }
    emit requestFinishedSignal(false, -1, QStringLiteral("网络异常"));
    finishRequest();
}
