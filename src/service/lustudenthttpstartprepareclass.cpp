#include "service/lustudenthttpstartprepareclass.h"

#include <QJsonValue>
#include <QMap>

#include "model/lujsoncodec.h"
#include "model/lureplystatus.h"
#include "model/lustudentdatamanager.h"

LuStudentHttpStartPrepareClass::LuStudentHttpStartPrepareClass(QObject* parent)
    : LuStudentRequestBase(TokenAndCourseEmptyDelegates, parent)
{
}

void LuStudentHttpStartPrepareClass::slotRequest()
{
    const LuStudentDataManager* store = LuStudentDataManager::instance();
    QMap<QString, QJsonValue> members;
    members.insert(QStringLiteral("stuId"), store->userData().id);
    members.insert(QStringLiteral("classSchId"), store->currentCourseBriefInfo().id);
    sendCall(4, QStringLiteral("/qm-client/stu-prepare-detail/start"), true, LuJsonCodec::toJsonBody(members), false);
}

void LuStudentHttpStartPrepareClass::messageParsing(const QByteArray& body)
{
    LuReplyStatus status;
    const bool ok = LuJsonCodec::isReplySucceeded(body, &status);
    logOutcome(QStringLiteral("LuStudentHttpStartPrepareClass"),
        ok ? QStringLiteral("正常返回") : QStringLiteral("json解析异常"));
    emit requestFinishedSignal(ok, status.errorCode, status.errorMessage);
    finishRequest();
}
