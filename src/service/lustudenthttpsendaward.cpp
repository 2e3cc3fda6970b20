#include "service/lustudenthttpsendaward.h"

#include <QJsonValue>
#include <QMap>

#include "core/lustudentsettings.h"
#include "model/lujsoncodec.h"
#include "model/lureplystatus.h"

LuStudentHttpSendAward::LuStudentHttpSendAward(QObject* parent)
    : LuStudentRequestBase(TokenDelegate, parent)
{
}

void LuStudentHttpSendAward::setClassSchId(int id)
{
    classSchId = id;
}

void LuStudentHttpSendAward::setAwardCnt(int count)
{
    awardCnt = count;
}

void LuStudentHttpSendAward::slotRequest()
{
    QMap<QString, QJsonValue> members;
    members.insert(QStringLiteral("stuId"), LuStudentSettings::userId());
    members.insert(QStringLiteral("classSchId"), classSchId);
    members.insert(QStringLiteral("awardCnt"), awardCnt);
    sendCall(4, QStringLiteral("/qm-client/stu-lesson-detail/award"), true, LuJsonCodec::toJsonBody(members), true);
}

void LuStudentHttpSendAward::messageParsing(const QByteArray& body)
{
    LuReplyStatus status;
    const bool ok = LuJsonCodec::isReplySucceeded(body, &status);
    logOutcome(
        QStringLiteral("LuStudentHttpSendAward"), ok ? QStringLiteral("正常返回") : QStringLiteral("json解析异常"));
    emit requestFinishedSignal(ok, status.errorCode, status.errorMessage);
    finishRequest();
}
