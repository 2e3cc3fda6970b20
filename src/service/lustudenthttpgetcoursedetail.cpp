/*
 * Fetches one lesson by the id in its path and hands the decoded record to the listener through
 * httpRequestFinished, without a store step.
 */
#include "service/lustudenthttpgetcoursedetail.h"

#include "model/lujsoncodec.h"

LuStudentHttpGetCourseDetail::LuStudentHttpGetCourseDetail(QObject* parent)
    : LuStudentRequestBase(TokenDelegate, parent)
{
    // A queued connection can carry the record only once its type is registered, so this comes
    // before a request can run.
    registerRecordType<LuCourseDetailInfo>("LuCourseDetailInfo");
    forwardFailureTo<LuCourseDetailInfo>(&LuStudentHttpGetCourseDetail::httpRequestFinished);
}

void LuStudentHttpGetCourseDetail::setClassSchId(int id)
{
    m_classSchId = id;
}

void LuStudentHttpGetCourseDetail::slotRequest()
{
    // Without setClassSchId the path ends in -1.
    sendCall(LuHttpOperation::Get, QStringLiteral("/qm-client/class-sch/") + QString::number(m_classSchId), WithToken);
}

void LuStudentHttpGetCourseDetail::messageParsing(const QByteArray& body)
{
    answerReply(body, &LuJsonCodec::jsonToCourseDetailInfo,
        { QStringLiteral("LuStudentHttpGetCourseDetail"), JsonError }, nullptr,
        &LuStudentHttpGetCourseDetail::httpRequestFinished);
}
