#include "service/lustudenthttpcourseispay.h"

#include "core/lustudentsettings.h"
#include "model/lujsoncodec.h"
#include "model/lustudentdatamanager.h"

LuStudentHttpCourseIsPay::LuStudentHttpCourseIsPay(QObject* parent)
    : LuStudentRequestBase(TokenDelegate, parent)
    , m_classSchId(LuStudentDataManager::instance()->currentCourseBriefInfo().id)
{
    forwardFailureTo<bool>(&LuStudentHttpCourseIsPay::httpRequestFinished);
}

void LuStudentHttpCourseIsPay::slotRequest()
{
    QString query;
    query += QStringLiteral("stuId=%1").arg(LuStudentSettings::userId());
    query += QStringLiteral("&id=%1").arg(m_classSchId);
    sendCall(LuHttpOperation::Get, QStringLiteral("/qm-client/class-sch/isPay?") + query, WithToken);
}

void LuStudentHttpCourseIsPay::messageParsing(const QByteArray& body)
{
    answerReply(body, &LuJsonCodec::jsonToCourseIsPay, { QStringLiteral("LuStudentHttpCourseIsPay"), JsonError },
        nullptr, &LuStudentHttpCourseIsPay::httpRequestFinished);
}
