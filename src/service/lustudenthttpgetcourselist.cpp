/*
 * Fetches the first page of courses with one GET and passes the decoded list to the data store,
 * where readers find it.
 */
#include "service/lustudenthttpgetcourselist.h"

#include "model/lucourseinfo.h"
#include "model/lujsoncodec.h"
#include "model/lustudentdatamanager.h"

LuStudentHttpGetCourseList::LuStudentHttpGetCourseList(QObject* parent)
    : LuStudentRequestBase(TokenDelegate, parent)
{
}

void LuStudentHttpGetCourseList::slotRequest()
{
    // The query is num=1&row=500, so courses beyond the first 500 are not asked for.
    QString query;
    query += QStringLiteral("num=%1").arg(1);
    query += QStringLiteral("&row=%1").arg(500);
    sendCall(LuHttpOperation::Get, QStringLiteral("/qm-client/course-info?") + query, WithToken);
}

void LuStudentHttpGetCourseList::messageParsing(const QByteArray& body)
{
    answerReply(body, &LuJsonCodec::jsonToCourseInfoList, { QStringLiteral("LuStudentHttpGetCourseList"), JsonError },
        [](const LuCourseInfoList& list) { LuStudentDataManager::instance()->setCourseInfoList(list); });
}
