#include "service/lustudenthttpgetcoursedetail.h"

#include <QMetaType>

#include "model/lujsoncodec.h"
#include "model/lureplystatus.h"

LuStudentHttpGetCourseDetail::LuStudentHttpGetCourseDetail(QObject* parent)
    : LuStudentRequestBase(TokenDelegate, parent)
{
    qRegisterMetaType<LuCourseDetailInfo>("LuCourseDetailInfo");
    qRegisterMetaType<LuCourseDetailInfo>("LuCourseDetailInfo&");
    // The base reports a transport failure untyped only; callers listen to the typed signal.
    connect(this, &LuHttpRequest::requestFinishedSignal, this, [this](bool ok, int code, const QString& message) {
        emit httpRequestFinished(ok, code, message, LuCourseDetailInfo());
    });
}

void LuStudentHttpGetCourseDetail::setClassSchId(int id)
{
    classSchId = id;
}

void LuStudentHttpGetCourseDetail::slotRequest()
{
    sendCall(2, QStringLiteral("/qm-client/class-sch/") + QString::number(classSchId), true, QByteArray(), false);
}

void LuStudentHttpGetCourseDetail::messageParsing(const QByteArray& body)
{
    LuReplyStatus status;
    LuCourseDetailInfo info;
    const bool ok = LuJsonCodec::jsonToCourseDetailInfo(body, &info, &status);
    logOutcome(QStringLiteral("LuStudentHttpGetCourseDetail"),
        ok ? QStringLiteral("正常返回") : QStringLiteral("json解析异常"));
    emit httpRequestFinished(ok, status.errorCode, status.errorMessage, info);
    finishRequest();
}
