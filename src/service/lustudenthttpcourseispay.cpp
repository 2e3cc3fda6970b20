#include "service/lustudenthttpcourseispay.h"

#include "core/lustudentsettings.h"
#include "model/lujsoncodec.h"
#include "model/lureplystatus.h"
#include "model/lustudentdatamanager.h"

LuStudentHttpCourseIsPay::LuStudentHttpCourseIsPay(QObject* parent)
    : LuStudentRequestBase(TokenDelegate, parent)
{
    // The base reports a transport failure untyped only; callers listen to the typed signal.
    connect(this, &LuHttpRequest::requestFinishedSignal, this,
        [this](bool ok, int code, const QString& message) { emit httpRequestFinished(ok, code, message, false); });
}

void LuStudentHttpCourseIsPay::slotRequest()
{
    QString query;
    query += QStringLiteral("stuId=%1").arg(LuStudentSettings::userId());
    query += QStringLiteral("&id=%1").arg(LuStudentDataManager::instance()->currentCourseBriefInfo().id);
    sendCall(2, QStringLiteral("/qm-client/class-sch/isPay?") + query, true, QByteArray(), false);
}

void LuStudentHttpCourseIsPay::messageParsing(const QByteArray& body)
{
    LuReplyStatus status;
    bool isPay = false;
    const bool ok = LuJsonCodec::jsonToCourseIsPay(body, &isPay, &status);
    logOutcome(
        QStringLiteral("LuStudentHttpCourseIsPay"), ok ? QStringLiteral("正常返回") : QStringLiteral("json解析异常"));
    emit httpRequestFinished(ok, status.errorCode, status.errorMessage, isPay);
    finishRequest();
}
