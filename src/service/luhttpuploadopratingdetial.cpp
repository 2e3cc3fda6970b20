#include "service/luhttpuploadopratingdetial.h"

#include <QJsonValue>
#include <QMap>
#include <QNetworkRequest>

#include "core/lustudentsettings.h"
#include "core/luutils.h"
#include "model/lujsoncodec.h"
#include "model/lureplystatus.h"
#include "service/luhttpclient.h"

LuHttpUploadOpratingDetial::LuHttpUploadOpratingDetial(QObject* parent)
    : LuHttpRequest(parent)
{
    logReplyBody = false;
}

void LuHttpUploadOpratingDetial::setDetail(const LuOperatingDetail& detail)
{
    this->detail = detail;
}

void LuHttpUploadOpratingDetial::slotRequest()
{
    QMap<QString, QJsonValue> members;
    members.insert(QStringLiteral("userId"), LuStudentSettings::userId());
    members.insert(QStringLiteral("optType"), detail.optType);
    members.insert(QStringLiteral("errorCode"), detail.errorCode);
    if (!detail.errorMessage.isEmpty())
        members.insert(QStringLiteral("errorMessage"), detail.errorMessage);
    if (detail.classSchId != -1)
        members.insert(QStringLiteral("classSchId"), detail.classSchId);
    if (detail.className != -1)
        members.insert(QStringLiteral("className"), detail.className);
    if (!detail.logUrl.isEmpty())
        members.insert(QStringLiteral("logUrl"), detail.logUrl);
    members.insert(QStringLiteral("attach"), LuUtils::systemInformation());
    const QByteArray body = LuJsonCodec::toJsonBody(members);

    QNetworkRequest request = serviceRequest(QStringLiteral("/qm-client/opt-detail"), true);
    request.setHeader(QNetworkRequest::ContentLengthHeader, body.size());
    client->sendRequest(4, request, body);
}

void LuHttpUploadOpratingDetial::messageParsing(const QByteArray& body)
{
    LuReplyStatus status;
    const bool ok = LuJsonCodec::isReplySucceeded(body, &status);
    emit requestFinishedSignal(ok, status.errorCode, status.errorMessage);
    finishRequest();
}
