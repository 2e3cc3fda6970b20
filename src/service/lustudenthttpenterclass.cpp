/*
 * Posts the student id and a lesson id as JSON when a lesson is entered, and takes only success or
 * failure from the reply.
 */
#include "service/lustudenthttpenterclass.h"

#include <QJsonValue>
#include <QMap>

#include "model/lujsoncodec.h"
#include "model/lustudentdatamanager.h"

// The copy taken here is a default that setClassSchId can still replace.
LuStudentHttpEnterClass::LuStudentHttpEnterClass(QObject* parent)
    : LuStudentRequestBase(TokenAndCourseEmptyDelegates, parent)
    , m_classSchId(LuStudentDataManager::instance()->currentCourseBriefInfo().id)
{
}

void LuStudentHttpEnterClass::slotRequest()
{
    const LuStudentDataManager* store = LuStudentDataManager::instance();
    QMap<QString, QJsonValue> members;
    members.insert(QStringLiteral("stuId"), store->userData().id);
    // The body is built here, so a setClassSchId call after this point no longer changes what is
    // sent.
    members.insert(QStringLiteral("classSchId"), m_classSchId);
    sendCall(LuHttpOperation::Post, QStringLiteral("/qm-client/stu-lesson-detail/start"), WithToken,
        LuJsonCodec::toJsonBody(members), LogUrlAndBody);
}

void LuStudentHttpEnterClass::messageParsing(const QByteArray& body)
{
    answerReply(body, &LuJsonCodec::isReplySucceeded, { QStringLiteral("LuStudentHttpEnterClass"), JsonError });
}
