/*
 * Sends the edited profile from the data store with a PUT to the student's own address and takes
 * only success or failure from the reply.
 */
#include "service/lustudenthttpuploaduserinformation.h"

#include <QJsonValue>
#include <QMap>

#include "model/lujsoncodec.h"
#include "model/lustudentdatamanager.h"
#include "model/userdata.h"

LuStudentHttpUploadUserInformation::LuStudentHttpUploadUserInformation(QObject* parent)
    : LuStudentRequestBase(TokenDelegate, parent)
{
}

void LuStudentHttpUploadUserInformation::slotRequest()
{
    LuStudentDataManager* store = LuStudentDataManager::instance();
    // Working on a copy keeps the fields of one edit together.
    const LuPersonalInfo profile = store->editedPersonalInfo();
    QMap<QString, QJsonValue> members;
    // An empty portrait means the picture is unchanged.
    if (!profile.portrait.isEmpty())
        members.insert(QStringLiteral("portrait"), profile.portrait);
    // These members are sent even when empty, unlike the portrait.
    members.insert(QStringLiteral("cnName"), profile.cnName);
    members.insert(QStringLiteral("enName"), profile.enName);
    // 9 March 2015 is sent as 2015-03-09; an invalid date becomes an empty string.
    members.insert(QStringLiteral("birDate"), profile.birDate.toString(QStringLiteral("yyyy-MM-dd")));
    members.insert(QStringLiteral("sex"), profile.sex);
    // The student is named by the id in the path, not in the body.
    sendCall(LuHttpOperation::Put, QStringLiteral("/qm-common/user/") + QString::number(store->userData().id),
        WithToken, LuJsonCodec::toJsonBody(members), LogUrlAndBody);
}

void LuStudentHttpUploadUserInformation::messageParsing(const QByteArray& body)
{
    answerReply(
        body, &LuJsonCodec::isReplySucceeded, { QStringLiteral("LuStudentHttpUpdateUserInformation"), JsonError });
}
