#include "service/lunetworkaccessmanager.h"

#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QtDebug>

#include "core/lulogger.h"
#include "core/luserversettings.h"
#include "service/lulogmasker.h"
#include "service/lurefusednetworkreply.h"

namespace {
LuNetworkAccessManager* g_instance = nullptr;
}

LuNetworkAccessManager::LuNetworkAccessManager(QObject* parent)
    : QNetworkAccessManager(parent)
{
    QNetworkProxyFactory::setUseSystemConfiguration(true);
}

LuNetworkAccessManager::~LuNetworkAccessManager()
{
    if (g_instance == this)
        g_instance = nullptr;
}

LuNetworkAccessManager* LuNetworkAccessManager::instance()
{
    if (!g_instance)
        g_instance = new LuNetworkAccessManager(nullptr);
    return g_instance;
}

void LuNetworkAccessManager::destroyInstance()
{
    delete g_instance;
    g_instance = nullptr;
}

QNetworkReply* LuNetworkAccessManager::request(int operation, const QNetworkRequest& request, const QByteArray& body)
{
    switch (operation) {
    case 1:
        return head(request);
    case 2:
        return get(request);
    case 3:
        return put(request, body);
    case 4:
        return post(request, body);
    case 5:
        return deleteResource(request);
    default:
        qWarning("LuNetworkAccessManager::request  error Operation!");
        return nullptr;
    }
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
