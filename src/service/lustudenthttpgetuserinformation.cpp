#include "service/lustudenthttpgetuserinformation.h"

#include "core/lustudentsettings.h"
#include "model/lujsoncodec.h"
#include "model/lureplystatus.h"
#include "model/lustudentdatamanager.h"
#include "model/userdata.h"

LuStudentHttpGetUserInformation::LuStudentHttpGetUserInformation(QObject* parent)
    : LuStudentRequestBase(TokenDelegate, parent)
{
}

void LuStudentHttpGetUserInformation::slotRequest()
{
    sendCall(2, QStringLiteral("/qm-common/user-stu/") + QString::number(LuStudentSettings::userId()), true,
        QByteArray(), false);
}

void LuStudentHttpGetUserInformation::messageParsing(const QByteArray& body)
{
    LuReplyStatus status;
    // Keys absent from the reply keep the stored values.
    UserData user = LuStudentDataManager::instance()->userData();
    if (LuJsonCodec::jsonToUserData(body, &user, &status)) {
        logOutcome(QStringLiteral("LuStudentHttpGetUserInformation"), QStringLiteral("正常返回"));
        // The reply never replaces who is signed in nor the token they signed in with.
        user.id = LuStudentSettings::userId();
        user.accessToken = LuStudentSettings::accessToken();
        LuStudentDataManager::instance()->setUserData(user);
        emit requestFinishedSignal(true, status.errorCode, status.errorMessage);
    } else {
        logOutcome(QStringLiteral("LuStudentHttpGetUserInformation"), QStringLiteral("数据返回异常"));
        emit requestFinishedSignal(false, status.errorCode, status.errorMessage);
    }
    finishRequest();
}
