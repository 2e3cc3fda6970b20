#include "service/lustudenthttpgetcoursepartdetaillist.h"

#include "model/lucourseinfo.h"
#include "model/lujsoncodec.h"
#include "model/lureplystatus.h"
#include "model/lustudentdatamanager.h"

LuStudentHttpGetCoursePartDetailList::LuStudentHttpGetCoursePartDetailList(QObject* parent)
    : LuStudentRequestBase(TokenDelegate, parent)
{
}

void LuStudentHttpGetCoursePartDetailList::setCourseId(int id)
{
    courseId = id;
}

void LuStudentHttpGetCoursePartDetailList::slotRequest()
{
    QString query;
    query += QStringLiteral("num=%1").arg(1);
    query += QStringLiteral("&row=%1").arg(500);
    sendCall(2, QStringLiteral("/qm-client/course-detail/") + QString::number(courseId) + QLatin1Char('?') + query,
        true, QByteArray(), false);
}

void LuStudentHttpGetCoursePartDetailList::messageParsing(const QByteArray& body)
{
    LuReplyStatus status;
    LuCoursePartDetailInfoList list;
    if (LuJsonCodec::jsonToCoursePartDetailInfoList(body, &list, &status)) {
        logOutcome(QStringLiteral("LuStudentHttpGetCoursePartDetailList"), QStringLiteral("正常返回"));
        LuStudentDataManager::instance()->setCoursePartDetailInfoList(list);
        emit requestFinishedSignal(true, status.errorCode, status.errorMessage);
    } else {
        logOutcome(QStringLiteral("LuStudentHttpGetCoursePartDetailList"), QStringLiteral("json解析异常"));
        emit requestFinishedSignal(false, status.errorCode, status.errorMessage);
    }
    finishRequest();
}
