#include "service/luhttpcheckversion.h"

#include <QNetworkRequest>

#include "model/lujsoncodec.h"
#include "model/lureplystatus.h"
#include "service/luhttpclient.h"

LuHttpCheckVersion::LuHttpCheckVersion(QObject* parent)
    : LuHttpRequest(parent)
{
    qRegisterMetaType<VersionData>("VersionData");
    qRegisterMetaType<VersionData>("VersionData&");
    connect(this, &LuHttpRequest::requestFinishedSignal, this, [this](bool ok, int code, const QString& message) {
        emit httpRequestFinished(ok, code, message, VersionData());
    });
}

void LuHttpCheckVersion::slotRequest()
{
    const QNetworkRequest request
        = serviceRequest(QStringLiteral("/qm-client/profile") + QStringLiteral("/2") + QStringLiteral("/4"), false);
    client->sendRequest(2, request, QByteArray());
    logRequest(request.url());
}

void LuHttpCheckVersion::messageParsing(const QByteArray& body)
{
    LuReplyStatus status;
    VersionData version;
    const bool ok = LuJsonCodec::jsonToVersionData(body, &version, &status);
    logOutcome(QStringLiteral("LuHttpCheckVersion"), ok ? QStringLiteral("正常返回") : QStringLiteral("json解析异常"));
    emit httpRequestFinished(ok, status.errorCode, status.errorMessage, version);
    finishRequest();
}
