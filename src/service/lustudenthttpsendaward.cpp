/*
 * Posts an award count for one lesson under the saved student id, and takes only success or
 * failure from the reply.
 */
#include "service/lustudenthttpsendaward.h"

#include <QJsonValue>
#include <QMap>

#include "core/lustudentsettings.h"
#include "model/lujsoncodec.h"

LuStudentHttpSendAward::LuStudentHttpSendAward(QObject* parent)
    : LuStudentRequestBase(TokenDelegate, parent)
{
}

void LuStudentHttpSendAward::setClassSchId(int id)
{
    m_classSchId = id;
}

void LuStudentHttpSendAward::setAwardCnt(int count)
{
    m_awardCnt = count;
}

// Both setters must be called before this runs, because the body is built here from the fields.
// Left alone, they send lesson -1 with 0 awards.
void LuStudentHttpSendAward::slotRequest()
{
    QMap<QString, QJsonValue> members;
    members.insert(QStringLiteral("stuId"), LuStudentSettings::userId());
    members.insert(QStringLiteral("classSchId"), m_classSchId);
    members.insert(QStringLiteral("awardCnt"), m_awardCnt);
    sendCall(LuHttpOperation::Post, QStringLiteral("/qm-client/stu-lesson-detail/award"), WithToken,
        LuJsonCodec::toJsonBody(members), LogUrlAndBody);
}

void LuStudentHttpSendAward::messageParsing(const QByteArray& body)
{
    answerReply(body, &LuJsonCodec::isReplySucceeded, { QStringLiteral("LuStudentHttpSendAward"), JsonError });
}
