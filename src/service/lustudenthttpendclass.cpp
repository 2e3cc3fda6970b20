/*
 * Posts the student id and a lesson id as JSON and reads back only whether the service accepted
 * them.
 */
#include "service/lustudenthttpendclass.h"

#include <QJsonValue>
#include <QMap>

#include "model/lujsoncodec.h"
#include "model/lustudentdatamanager.h"

// The lesson id is copied here because slotRequest runs later, when the store's current lesson may
// have changed.
LuStudentHttpEndClass::LuStudentHttpEndClass(QObject* parent)
    : LuStudentRequestBase(TokenDelegate, parent)
    , m_classSchId(LuStudentDataManager::instance()->currentCourseBriefInfo().id)
{
}

void LuStudentHttpEndClass::slotRequest()
{
    const LuStudentDataManager* store = LuStudentDataManager::instance();
    QMap<QString, QJsonValue> members;
    // Unlike the lesson id, the student id is read from the store at send time.
    members.insert(QStringLiteral("stuId"), store->userData().id);
    members.insert(QStringLiteral("classSchId"), m_classSchId);
    sendCall(LuHttpOperation::Post, QStringLiteral("/qm-client/stu-lesson-detail/end"), WithToken,
        LuJsonCodec::toJsonBody(members), LogUrlAndBody);
}

void LuStudentHttpEndClass::messageParsing(const QByteArray& body)
{
    answerReply(body, &LuJsonCodec::isReplySucceeded, { QStringLiteral("LuStudentHttpEndClass"), JsonError });
}
