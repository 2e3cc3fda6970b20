/*
 * Posts the student id and a lesson id when a preview begins, and takes only success or failure
 * from the reply.
 */
#include "service/lustudenthttpstartprepareclass.h"

#include <QJsonValue>
#include <QMap>

#include "model/lujsoncodec.h"
#include "model/lustudentdatamanager.h"

// The lesson is fixed here for the life of the request, as the class has no setter for it; a later
// change of the current lesson does not affect it.
LuStudentHttpStartPrepareClass::LuStudentHttpStartPrepareClass(QObject* parent)
    : LuStudentRequestBase(TokenAndCourseEmptyDelegates, parent)
    , m_classSchId(LuStudentDataManager::instance()->currentCourseBriefInfo().id)
{
}

void LuStudentHttpStartPrepareClass::slotRequest()
{
    const LuStudentDataManager* store = LuStudentDataManager::instance();
    QMap<QString, QJsonValue> members;
    members.insert(QStringLiteral("stuId"), store->userData().id);
    members.insert(QStringLiteral("classSchId"), m_classSchId);
    sendCall(LuHttpOperation::Post, QStringLiteral("/qm-client/stu-prepare-detail/start"), WithToken,
        LuJsonCodec::toJsonBody(members));
}

void LuStudentHttpStartPrepareClass::messageParsing(const QByteArray& body)
{
    answerReply(body, &LuJsonCodec::isReplySucceeded, { QStringLiteral("LuStudentHttpStartPrepareClass"), JsonError });
}
