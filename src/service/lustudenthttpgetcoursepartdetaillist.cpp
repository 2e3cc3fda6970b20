/*
 * Fetches the first page of one course's lessons and passes the decoded list to the data store.
 */
#include "service/lustudenthttpgetcoursepartdetaillist.h"

#include "model/lucourseinfo.h"
#include "model/lujsoncodec.h"
#include "model/lustudentdatamanager.h"

LuStudentHttpGetCoursePartDetailList::LuStudentHttpGetCoursePartDetailList(QObject* parent)
    : LuStudentRequestBase(TokenDelegate, parent)
{
}

void LuStudentHttpGetCoursePartDetailList::setCourseId(int id)
{
    m_courseId = id;
}

void LuStudentHttpGetCoursePartDetailList::slotRequest()
{
    QString query;
    query += QStringLiteral("num=%1").arg(1);
    query += QStringLiteral("&row=%1").arg(500);
    // Course 7 gives /qm-client/course-detail/7?num=1&row=500; without setCourseId the id in the
    // path is -1.
    sendCall(LuHttpOperation::Get,
        QStringLiteral("/qm-client/course-detail/") + QString::number(m_courseId) + QLatin1Char('?') + query,
        WithToken);
}

void LuStudentHttpGetCoursePartDetailList::messageParsing(const QByteArray& body)
{
    answerReply(body, &LuJsonCodec::jsonToCoursePartDetailInfoList,
        { QStringLiteral("LuStudentHttpGetCoursePartDetailList"), JsonError },
        [](const LuCoursePartDetailInfoList& list) {
            // The store receives the list alone, without the id of the course it belongs to.
            LuStudentDataManager::instance()->setCoursePartDetailInfoList(list);
        });
}
