/*
 * Posts one operation report as a JSON object and answers by whether the reply's envelope reads as
 * a success. setDetail() must come before startRequest(), because slotRequest() reads m_detail
 * when it runs. Silence in the log takes three settings together: the reply body flag, NoSendLog
 * and an empty ReplyLog label.
 */
#include "service/luhttpuploadopratingdetial.h"

#include <QJsonValue>
#include <QMap>

#include "core/lustudentsettings.h"
#include "core/luutils.h"
#include "model/lujsoncodec.h"

LuHttpUploadOpratingDetial::LuHttpUploadOpratingDetial(QObject* parent)
    : LuHttpRequest(parent)
{
    m_logReplyBody = false;
}

void LuHttpUploadOpratingDetial::setDetail(const LuOperatingDetail& detail)
{
    m_detail = detail;
}

void LuHttpUploadOpratingDetial::slotRequest()
{
    QMap<QString, QJsonValue> members;
    members.insert(QStringLiteral("userId"), LuStudentSettings::userId());
    members.insert(QStringLiteral("optType"), m_detail.optType);
    members.insert(QStringLiteral("errorCode"), m_detail.errorCode);
    // From here an empty text or -1 means "not set" and its key is left out: classSchId 12 with
    // className -1 sends only classSchId. The errorCode above is sent whatever its value, -1
    // included.
    if (!m_detail.errorMessage.isEmpty())
        members.insert(QStringLiteral("errorMessage"), m_detail.errorMessage);
    if (m_detail.classSchId != -1)
        members.insert(QStringLiteral("classSchId"), m_detail.classSchId);
    if (m_detail.className != -1)
        members.insert(QStringLiteral("className"), m_detail.className);
    if (!m_detail.logUrl.isEmpty())
        members.insert(QStringLiteral("logUrl"), m_detail.logUrl);
    members.insert(QStringLiteral("attach"), LuUtils::systemInformation());
    sendCall(LuHttpOperation::Post, QStringLiteral("/qm-client/opt-detail"), WithToken,
        LuJsonCodec::toJsonBody(members), NoSendLog);
}

void LuHttpUploadOpratingDetial::messageParsing(const QByteArray& body)
{
    // Reports log nothing.
    answerReply(body, &LuJsonCodec::isReplySucceeded, ReplyLog());
}
