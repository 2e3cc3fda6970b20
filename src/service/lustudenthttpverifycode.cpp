/*
 * Posts the phone number and type of the stored form to ask for an SMS code, and takes only
 * success or failure from the reply.
 */
#include "service/lustudenthttpverifycode.h"

#include <QJsonValue>
#include <QMap>

#include "model/lujsoncodec.h"
#include "model/lustudentdatamanager.h"
#include "model/userdata.h"

LuStudentHttpVerifyCode::LuStudentHttpVerifyCode(QObject* parent)
    : LuStudentRequestBase(NoDelegates, parent)
{
}

void LuStudentHttpVerifyCode::slotRequest()
{
    // The form is read when the request runs, so it must be stored before the start.
    const LuVerifyCodeInfo info = LuStudentDataManager::instance()->verifyCodeInfo();
    QMap<QString, QJsonValue> members;
    members.insert(QStringLiteral("phone"), info.phone);
    members.insert(QStringLiteral("type"), info.type);
    // Sent without a token, like the sign-in.
    sendCall(LuHttpOperation::Post, QStringLiteral("/qm-common/sms-code"), WithoutToken,
        LuJsonCodec::toJsonBody(members), LogUrlAndBody);
}

void LuStudentHttpVerifyCode::messageParsing(const QByteArray& body)
{
    answerReply(body, &LuJsonCodec::isReplySucceeded, { QStringLiteral("LuStudentHttpVerifyCode"), JsonError });
}
