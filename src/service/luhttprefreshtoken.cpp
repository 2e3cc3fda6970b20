#include "service/luhttprefreshtoken.h"

#include "core/lulocalstorage.h"
#include "core/lustudentsettings.h"
#include "model/lujsoncodec.h"
#include "model/lustudentdatamanager.h"
#include "model/userdata.h"
#include "service/lustudenthttplogin.h"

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
    bool notSaved = false;
    answerReply(
        body, &LuJsonCodec::jsonToUserData, { QStringLiteral("LuHttpRefreshToken"), DataError },
        [&notSaved](const UserData& merged) {
            return LuStudentHttpLogin::storeSignedInUser(QStringLiteral("LuHttpRefreshToken"), merged, &notSaved);
        },
        [this, &notSaved](bool ok, int code, const QString& message, const UserData&) {
            if (notSaved)
                emit requestFinishedSignal(
                    false, LuLocalStorage::s_writeFailedCode, LuLocalStorage::writeFailedMessage());
            else
                emit requestFinishedSignal(ok, code, message);
        },
        user);
}
