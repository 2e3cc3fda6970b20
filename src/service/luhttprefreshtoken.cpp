#include "service/luhttprefreshtoken.h"

#include "core/lustudentsettings.h"
#include "model/lujsoncodec.h"
#include "model/lustudentdatamanager.h"
#include "model/userdata.h"

LuHttpRefreshToken::LuHttpRefreshToken(QObject* parent)
    : LuHttpRequest(parent)
{
}

void LuHttpRefreshToken::slotRequest()
{
    sendCall(LuHttpOperation::Get, QStringLiteral("/qm-common/oauth/refresh?channel=PC"), WithToken);
}

void LuHttpRefreshToken::messageParsing(const QByteArray& body)
{
    UserData user = LuStudentDataManager::instance()->userData();
    // A reply without "accessToken" or "id" keeps the saved ones: at start-up the store is still
    // empty, and decoding over it would wipe the credentials the refresh was sent with.
    if (user.accessToken.isEmpty())
        user.accessToken = LuStudentSettings::accessToken();
    if (user.id == -1)
        user.id = LuStudentSettings::userId();
    answerReply(
        body, &LuJsonCodec::jsonToUserData, { QStringLiteral("LuHttpRefreshToken"), DataError },
        [](const UserData& merged) { LuStudentDataManager::instance()->setUserData(merged); }, nullptr, user);
}
