/*
 * Fetches the first page of the student's class records by the saved student id and hands them out
 * through httpRequestFinished, without a store step.
 */
#include "service/lustudenthttpgetcourserecordlist.h"

#include "core/lustudentsettings.h"
#include "model/lujsoncodec.h"

LuStudentHttpGetCourseRecordList::LuStudentHttpGetCourseRecordList(QObject* parent)
    : LuStudentRequestBase(TokenDelegate, parent)
{
    // Queued receivers of the signal need the list type registered first.
    registerRecordType<LuCourseRecordInfoList>("LuCourseRecordInfoList");
    forwardFailureTo<LuCourseRecordInfoList>(&LuStudentHttpGetCourseRecordList::httpRequestFinished);
}

void LuStudentHttpGetCourseRecordList::slotRequest()
{
    QString query;
    // The question mark belongs to this part because the path ends in the id: student 42 gives
    // stu-lesson-detail/42?num=1&row=500.
    query += QStringLiteral("?num=%1").arg(1);
    query += QStringLiteral("&row=%1").arg(500);
    sendCall(LuHttpOperation::Get,
        QStringLiteral("/qm-client/stu-lesson-detail/") + QString::number(LuStudentSettings::userId()) + query,
        WithToken);
}

void LuStudentHttpGetCourseRecordList::messageParsing(const QByteArray& body)
{
    answerReply(body, &LuJsonCodec::jsonToCourseRecordInfoList,
        { QStringLiteral("LuStudentHttpGetCourseRecordList"), DataError }, nullptr,
        &LuStudentHttpGetCourseRecordList::httpRequestFinished);
}
