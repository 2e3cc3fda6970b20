#include "service/luhttprefreshtoken.h"

#include <QNetworkRequest>

#include "core/lustudentsettings.h"
#include "model/lujsoncodec.h"
#include "model/lureplystatus.h"
#include "model/lustudentdatamanager.h"
#include "model/userdata.h"
#include "service/luhttpclient.h"

LuHttpRefreshToken::LuHttpRefreshToken(QObject* parent)
    : LuHttpRequest(parent)
{
}

void LuHttpRefreshToken::slotRequest()
{
    const QNetworkRequest request = serviceRequest(QStringLiteral("/qm-common/oauth/refresh?channel=PC"), true);
    client->sendRequest(2, request, QByteArray());
    logRequest(request.url());
}

void LuHttpRefreshToken::messageParsing(const QByteArray& body)
{
    LuReplyStatus status;
    UserData user = LuStudentDataManager::instance()->userData();
    // A reply without "accessToken" or "id" keeps the saved ones: at start-up the store is still
    // empty, and decoding over it would wipe the credentials the refresh was sent with.
    if (user.accessToken.isEmpty())
        user.accessToken = LuStudentSettings::accessToken();
    if (user.id == -1)
        user.id = LuStudentSettings::userId();
    if (LuJsonCodec::jsonToUserData(body, &user, &status)) {
        logOutcome(QStringLiteral("LuHttpRefreshToken"), QStringLiteral("正常返回"));
        LuStudentDataManager::instance()->setUserData(user);
        emit requestFinishedSignal(true, status.errorCode, status.errorMessage);
    } else {
        logOutcome(QStringLiteral("LuHttpRefreshToken"), QStringLiteral("数据返回异常"));
        emit requestFinishedSignal(false, status.errorCode, status.errorMessage);
    }
    finishRequest();
}
