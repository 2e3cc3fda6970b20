/*
 * Fetches one homework result, chosen by lesson and student, and hands the decoded record out
 * through httpRequestFinished without a store step.
 */
#include "service/lustudenthttpgethomeworkdetail.h"

#include "core/lustudentsettings.h"
#include "model/lujsoncodec.h"

LuStudentHttpGetHomeworkDetail::LuStudentHttpGetHomeworkDetail(QObject* parent)
    : LuStudentRequestBase(TokenDelegate, parent)
{
    // The record type must be registered before a queued connection can deliver the signal.
    registerRecordType<LuCourseHomeworkInfo>("LuCourseHomeworkInfo");
    forwardFailureTo<LuCourseHomeworkInfo>(&LuStudentHttpGetHomeworkDetail::httpRequestFinished);
}

void LuStudentHttpGetHomeworkDetail::setClassSchId(int id)
{
    m_classSchId = id;
}

void LuStudentHttpGetHomeworkDetail::slotRequest()
{
    QString query;
    // Lesson 12 and student 42 give classSchId=12&stuId=42. The lesson id is -1 until
    // setClassSchId is called, while the student id is read from the settings at send time.
    query += QStringLiteral("classSchId=%1").arg(m_classSchId);
    query += QStringLiteral("&stuId=%1").arg(LuStudentSettings::userId());
    sendCall(
        LuHttpOperation::Get, QStringLiteral("/qm-client/stu-work-detail/getByStuIdAndClassSchId?") + query, WithToken);
}

void LuStudentHttpGetHomeworkDetail::messageParsing(const QByteArray& body)
{
    answerReply(body, &LuJsonCodec::jsonToCourseHomeworkInfo,
        { QStringLiteral("LuStudentHttpGetHomeworkDetail"), JsonError }, nullptr,
        &LuStudentHttpGetHomeworkDetail::httpRequestFinished);
}
