/*
 * Signs in by posting the stored form and turns the reply into a stored user record. The decoded
 * record passes through storeSignedInUser, which rejects an unusable one or saves it, and
 * requestFinishedSignal then reports the outcome. A record that was fine but could not be saved
 * gets its own code, so the two failures stay distinct.
 */
#include "service/lustudenthttplogin.h"

#include <QJsonValue>
#include <QMap>

#include "core/lulocalstorage.h"
#include "core/lulogger.h"
#include "core/lupathmanager.h"
#include "model/lujsoncodec.h"
#include "model/lustudentdatamanager.h"
#include "model/userdata.h"

LuStudentHttpLogin::LuStudentHttpLogin(QObject* parent)
    : LuStudentRequestBase(NoDelegates, parent)
{
}

void LuStudentHttpLogin::slotRequest()
{
    // The form is copied once, so phone and code come from the same snapshot.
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
    // Both lambdas hold this local by reference: the first may set it, the second reads it. They
    // must therefore run before this method returns.
    bool notSaved = false;
    answerReply(
        body, &LuJsonCodec::jsonToUserData, { QStringLiteral("LuStudentHttpLogin"), JsonError },
        [&notSaved](
            const UserData& user) { return storeSignedInUser(QStringLiteral("LuStudentHttpLogin"), user, &notSaved); },
        [this, &notSaved](bool ok, int code, const QString& message, const UserData&) {
            // A failed save replaces the code and message of the reply, which would not tell that
            // writing the settings failed.
            if (notSaved)
                emit requestFinishedSignal(
                    false, LuLocalStorage::s_writeFailedCode, LuLocalStorage::writeFailedMessage());
            else
                emit requestFinishedSignal(ok, code, message);
        });
}

bool LuStudentHttpLogin::storeSignedInUser(const QString& label, const UserData& user, bool* notSaved)
{
    // Without a token every later call would go out unsigned; without a whole-number id the schedule
    // would be asked for another student. Either is a failed sign-in, not a signed-in student.
    if (user.accessToken.isEmpty() || user.id <= 0) {
        // notSaved is left as it was, so the caller does not report this as a write failure.
        LuLogger::instance()->errorLog(label + QStringLiteral(" 登录返回缺少accessToken或有效id"));
        return false;
    }
    if (!LuStudentDataManager::instance()->setUserData(user)) {
        LuLocalStorage::logWriteFailure(
            label, LuPathManager::instance()->settingsFilePath(), QStringLiteral("user id or access token not saved"));
        *notSaved = true;
        return false;
    }
    return true;
}
