#include "service/lustudenthttplogin.h"

#include <QJsonValue>
#include <QMap>

#include "model/lujsoncodec.h"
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
    sendCall(LuHttpOperation::Post, QStringLiteral("/qm-common/oauth/sms/stu"), WithoutToken,
        LuJsonCodec::toJsonBody(members), LogUrlAndBody);
}

void LuStudentHttpLogin::messageParsing(const QByteArray& body)
{
    answerReply(body, &LuJsonCodec::jsonToUserData, { QStringLiteral("LuStudentHttpLogin"), JsonError },
        [](const UserData& user) { LuStudentDataManager::instance()->setUserData(user); });
}
