#include "service/lustudenthttpgethomeworkdetail.h"

#include <QMetaType>

#include "core/lustudentsettings.h"
#include "model/lujsoncodec.h"
#include "model/lureplystatus.h"

LuStudentHttpGetHomeworkDetail::LuStudentHttpGetHomeworkDetail(QObject* parent)
    : LuStudentRequestBase(TokenDelegate, parent)
{
    qRegisterMetaType<LuCourseHomeworkInfo>("LuCourseHomeworkInfo");
    qRegisterMetaType<LuCourseHomeworkInfo>("LuCourseHomeworkInfo&");
    // The base reports a transport failure untyped only; callers listen to the typed signal.
    connect(this, &LuHttpRequest::requestFinishedSignal, this, [this](bool ok, int code, const QString& message) {
        emit httpRequestFinished(ok, code, message, LuCourseHomeworkInfo());
    });
}

void LuStudentHttpGetHomeworkDetail::setClassSchId(int id)
{
    classSchId = id;
}

void LuStudentHttpGetHomeworkDetail::slotRequest()
{
    QString query;
    query += QStringLiteral("classSchId=%1").arg(classSchId);
    query += QStringLiteral("&stuId=%1").arg(LuStudentSettings::userId());
    sendCall(
        2, QStringLiteral("/qm-client/stu-work-detail/getByStuIdAndClassSchId?") + query, true, QByteArray(), false);
}

void LuStudentHttpGetHomeworkDetail::messageParsing(const QByteArray& body)
{
    LuReplyStatus status;
    LuCourseHomeworkInfo info;
    const bool ok = LuJsonCodec::jsonToCourseHomeworkInfo(body, &info, &status);
    logOutcome(QStringLiteral("LuStudentHttpGetHomeworkDetail"),
        ok ? QStringLiteral("正常返回") : QStringLiteral("json解析异常"));
    emit httpRequestFinished(ok, status.errorCode, status.errorMessage, info);
    finishRequest();
}
