#include "service/lustudenthttpgetcourserecordlist.h"

#include <QMetaType>

#include "core/lustudentsettings.h"
#include "model/lujsoncodec.h"
#include "model/lureplystatus.h"

LuStudentHttpGetCourseRecordList::LuStudentHttpGetCourseRecordList(QObject* parent)
    : LuStudentRequestBase(TokenDelegate, parent)
{
    qRegisterMetaType<LuCourseRecordInfoList>("LuCourseRecordInfoList");
    qRegisterMetaType<LuCourseRecordInfoList>("LuCourseRecordInfoList&");
    // The base reports a transport failure untyped only; callers listen to the typed signal.
    connect(this, &LuHttpRequest::requestFinishedSignal, this, [this](bool ok, int code, const QString& message) {
        emit httpRequestFinished(ok, code, message, LuCourseRecordInfoList());
    });
}

void LuStudentHttpGetCourseRecordList::slotRequest()
{
    QString query;
    query += QStringLiteral("?num=%1").arg(1);
    query += QStringLiteral("&row=%1").arg(500);
    sendCall(2, QStringLiteral("/qm-client/stu-lesson-detail/") + QString::number(LuStudentSettings::userId()) + query,
        true, QByteArray(), false);
}

void LuStudentHttpGetCourseRecordList::messageParsing(const QByteArray& body)
{
    LuReplyStatus status;
    LuCourseRecordInfoList list;
    const bool ok = LuJsonCodec::jsonToCourseRecordInfoList(body, &list, &status);
    logOutcome(QStringLiteral("LuStudentHttpGetCourseRecordList"),
        ok ? QStringLiteral("正常返回") : QStringLiteral("数据返回异常"));
    emit httpRequestFinished(ok, status.errorCode, status.errorMessage, list);
    finishRequest();
}
