#include "service/lustudenthttpgetuserinformation.h"

#include "core/lustudentsettings.h"
#include "model/lujsoncodec.h"
#include "model/lustudentdatamanager.h"
#include "model/userdata.h"

LuStudentHttpGetUserInformation::LuStudentHttpGetUserInformation(QObject* parent)
    : LuStudentRequestBase(TokenDelegate, parent)
{
}

void LuStudentHttpGetUserInformation::slotRequest()
{
    sendCall(LuHttpOperation::Get,
        QStringLiteral("/qm-common/user-stu/") + QString::number(LuStudentSettings::userId()), WithToken);
}

void LuStudentHttpGetUserInformation::messageParsing(const QByteArray& body)
{
    // Keys absent from the reply keep the stored values.
    answerReply(
        body, &LuJsonCodec::jsonToUserData, { QStringLiteral("LuStudentHttpGetUserInformation"), DataError },
        [](UserData& user) {
            // The reply never replaces who is signed in nor the token they signed in with.
            user.id = LuStudentSettings::userId();
            user.accessToken = LuStudentSettings::accessToken();
            LuStudentDataManager::instance()->setUserData(user);
        },
        nullptr, LuStudentDataManager::instance()->userData());
}
