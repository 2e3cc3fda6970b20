#include "service/lustudenthttpverifycode.h"

#include <QJsonValue>
#include <QMap>

#include "model/lujsoncodec.h"
#include "model/lureplystatus.h"
#include "model/lustudentdatamanager.h"
#include "model/userdata.h"

LuStudentHttpVerifyCode::LuStudentHttpVerifyCode(QObject* parent)
    : LuStudentRequestBase(NoDelegates, parent)
{
}

void LuStudentHttpVerifyCode::slotRequest()
{
    const LuVerifyCodeInfo info = LuStudentDataManager::instance()->verifyCodeInfo();
    QMap<QString, QJsonValue> members;
    members.insert(QStringLiteral("phone"), info.phone);
    members.insert(QStringLiteral("type"), info.type);
    sendCall(4, QStringLiteral("/qm-common/sms-code"), false, LuJsonCodec::toJsonBody(members), true);
}

void LuStudentHttpVerifyCode::messageParsing(const QByteArray& body)
{
    LuReplyStatus status;
    const bool ok = LuJsonCodec::isReplySucceeded(body, &status);
    logOutcome(
        QStringLiteral("LuStudentHttpVerifyCode"), ok ? QStringLiteral("正常返回") : QStringLiteral("json解析异常"));
    emit requestFinishedSignal(ok, status.errorCode, status.errorMessage);
    finishRequest();
}
