/*
 * Checks SMS-code sign-ins against two sample phones and one code, and can make the whole server
 * answer with a token error instead. The sign-in is an ordinary LocalService route; the switch is
 * a pre-routing handler on the underlying httplib server, which sees a request before the routes
 * do. Flag and counter are shared atomics, so they can be set and read while the handlers run.
 */
#include "signinroutes.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <httplib.h>

#include "localservice.h"

namespace lutest {

namespace {
    // Builds a complete response body, because the pre-routing handler writes to httplib directly
    // and has no Reply to fill.
    QByteArray failureEnvelope(int errorCode, const QString& message)
    {
        QJsonObject envelope;
        envelope.insert(QStringLiteral("errorCode"), errorCode);
        envelope.insert(QStringLiteral("success"), false);
        envelope.insert(QStringLiteral("errorMessage"), message);
        envelope.insert(QStringLiteral("total"), 0);
        envelope.insert(QStringLiteral("data"), QJsonValue());
        return QJsonDocument(envelope).toJson(QJsonDocument::Compact);
    }
} // namespace

QStringList SigninRoutes::samplePhones()
{
    return { QStringLiteral("13800138000"), QStringLiteral("13900139000") };
}

SigninRoutes::SigninRoutes(LocalService& service)
    : m_answerTokenError(std::make_shared<std::atomic<bool>>(false))
    , m_tokenErrorAnswers(std::make_shared<std::atomic<int>>(0))
{
    LocalService* owner = &service;
    service.addRoute(
        QStringLiteral("POST"), QStringLiteral("/qm-common/oauth/sms/stu"), [owner](const RecordedRequest& request) {
            const QJsonObject body = QJsonDocument::fromJson(request.body).object();
            const QString phone = body.value(QStringLiteral("phone")).toString();
            const QString code = body.value(QStringLiteral("smsCode")).toString();
            Reply reply;
            if (samplePhones().contains(phone) && code == QLatin1String(s_sampleCode))
                reply.data = owner->sampleStudent();
            else
                reply.rawBody = failureEnvelope(s_wrongCodeError, QStringLiteral("验证码错误"));
            return reply;
        });

    // Set once, before the server runs: the handler reads only the shared flag.
    const std::shared_ptr<std::atomic<bool>> flag = m_answerTokenError;
    const std::shared_ptr<std::atomic<int>> answered = m_tokenErrorAnswers;
    // httplib keeps a single pre-routing handler per server, so a later set_pre_routing_handler()
    // call on it replaces this one.
    service.server().set_pre_routing_handler([flag, answered](const httplib::Request&, httplib::Response& response) {
        if (!flag->load())
            return httplib::Server::HandlerResponse::Unhandled;
        ++*answered;
        // The failure travels in errorCode; the HTTP status still says 200.
        response.status = 200;
        response.set_content(failureEnvelope(s_tokenError, QStringLiteral("token invalid")).toStdString(),
            "application/json;charset=UTF-8");
        return httplib::Server::HandlerResponse::Handled;
    });
}

void SigninRoutes::setAnswerAllWithTokenError(bool on)
{
    m_answerTokenError->store(on);
}

} // namespace lutest
