#include "service/lunetworkaccessmanager.h"

#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QtDebug>

#include "core/lulogger.h"
#include "core/luserversettings.h"
#include "service/lulogmasker.h"
#include "service/lurefusednetworkreply.h"

LuNetworkAccessManager::LuNetworkAccessManager(QObject* parent)
    : QNetworkAccessManager(parent)
{
    QNetworkProxyFactory::setUseSystemConfiguration(true);
}

LuNetworkAccessManager::~LuNetworkAccessManager() = default;

QNetworkReply* LuNetworkAccessManager::request(
    LuHttpOperation operation, const QNetworkRequest& request, const QByteArray& body)
{
    switch (operation) {
    case LuHttpOperation::Head:
        return head(request);
    case LuHttpOperation::Get:
        return get(request);
    case LuHttpOperation::Put:
        return put(request, body);
    case LuHttpOperation::Post:
        return post(request, body);
    case LuHttpOperation::Delete:
        return deleteResource(request);
    }
    qWarning("LuNetworkAccessManager::request  error Operation!");
    return nullptr;
}

QNetworkReply* LuNetworkAccessManager::createRequest(
    Operation op, const QNetworkRequest& request, QIODevice* outgoingData)
{
    if (!LuServerSettings::isSecureEndpoint(request.url().toString())) {
        // Secrets travel only over TLS: a plain-text endpoint is accepted for loopback hosts only.
        LuLogger::instance()->errorLog(QStringLiteral("LuNetworkAccessManager refused an insecure endpoint: ")
            + LuLogMasker::mask(request.url().toString()));
        return new LuRefusedNetworkReply(op, request, this);
    }
    QNetworkRequest copy(request);
    copy.setAttribute(QNetworkRequest::HttpPipeliningAllowedAttribute, true);
    // LuHttpClient decides which redirects are followed.
    copy.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    return QNetworkAccessManager::createRequest(op, copy, outgoingData);
}
