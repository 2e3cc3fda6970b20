#include "service/lustudenthttplogin.h"

#include <QJsonValue>
#include <QMap>

#include "model/lujsoncodec.h"
#include "model/lureplystatus.h"
#include "model/lustudentdatamanager.h"
#include "model/userdata.h"

LuStudentHttpLogin::LuStudentHttpLogin(QObject* parent)
    : LuStudentRequestBase(NoDelegates, parent)
{
}

void LuStudentHttpLogin::slotRequest()
{
    const LuLoginInfo login = LuStudentDataManager::instance()->loginInfo();
    QMap<QString, QJsonValue> members;
    members.insert(QStringLiteral("phone"), login.phone);
    members.insert(QStringLiteral("smsCode"), login.smsCode);
    members.insert(QStringLiteral("channel"), QStringLiteral("PC"));
    // The send log masks the SMS code.
    sendCall(4, QStringLiteral("/qm-common/oauth/sms/stu"), false, LuJsonCodec::toJsonBody(members), true);
}

void LuStudentHttpLogin::messageParsing(const QByteArray& body)
{
    LuReplyStatus status;
    UserData user;
    if (LuJsonCodec::jsonToUserData(body, &user, &status)) {
        logOutcome(QStringLiteral("LuStudentHttpLogin"), QStringLiteral("正常返回"));
        LuStudentDataManager::instance()->setUserData(user);
        emit requestFinishedSignal(true, status.errorCode, status.errorMessage);
    } else {
        logOutcome(QStringLiteral("LuStudentHttpLogin"), QStringLiteral("json解析异常"));
        emit requestFinishedSignal(false, status.errorCode, status.errorMessage);
    }
    finishRequest();
}
