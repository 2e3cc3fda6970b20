#include "service/lustudenthttpgetcourselist.h"

#include "model/lucourseinfo.h"
#include "model/lujsoncodec.h"
#include "model/lureplystatus.h"
#include "model/lustudentdatamanager.h"

LuStudentHttpGetCourseList::LuStudentHttpGetCourseList(QObject* parent)
    : LuStudentRequestBase(TokenDelegate, parent)
{
}

void LuStudentHttpGetCourseList::slotRequest()
{
    QString query;
    query += QStringLiteral("num=%1").arg(1);
    query += QStringLiteral("&row=%1").arg(500);
    sendCall(2, QStringLiteral("/qm-client/course-info?") + query, true, QByteArray(), false);
}

void LuStudentHttpGetCourseList::messageParsing(const QByteArray& body)
{
    LuReplyStatus status;
    LuCourseInfoList list;
    if (LuJsonCodec::jsonToCourseInfoList(body, &list, &status)) {
        logOutcome(QStringLiteral("LuStudentHttpGetCourseList"), QStringLiteral("正常返回"));
        LuStudentDataManager::instance()->setCourseInfoList(list);
        emit requestFinishedSignal(true, status.errorCode, status.errorMessage);
    } else {
        logOutcome(QStringLiteral("LuStudentHttpGetCourseList"), QStringLiteral("json解析异常"));
        emit requestFinishedSignal(false, status.errorCode, status.errorMessage);
    }
    finishRequest();
}
