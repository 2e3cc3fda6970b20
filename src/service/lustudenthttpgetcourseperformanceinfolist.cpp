#include "service/lustudenthttpgetcourseperformanceinfolist.h"

#include <QMetaType>

#include "core/lustudentsettings.h"
#include "model/lujsoncodec.h"
#include "model/lureplystatus.h"
#include "model/lustudentdatamanager.h"

namespace {
// Moves the entry of ownId to the front (the others keep their order) and marks it.
void putOwnEntryFirst(LuCoursePerformanceInfoList& list, int ownId)
{
    for (int i = 0; i < list.size(); ++i) {
        if (list.at(i).stuId == ownId) {
            list.move(i, 0);
            break;
        }
    }
    if (!list.isEmpty() && list.first().stuId == ownId)
        list.first().isCurrentStudent = true;
}
} // namespace

LuStudentHttpGetCoursePerformanceInfoList::LuStudentHttpGetCoursePerformanceInfoList(QObject* parent)
    : LuStudentRequestBase(TokenDelegate, parent)
{
    qRegisterMetaType<LuCoursePerformanceInfoList>("LuCoursePerformanceInfoList");
    qRegisterMetaType<LuCoursePerformanceInfoList>("LuCoursePerformanceInfoList&");
    // The base reports a transport failure untyped only; callers listen to the typed signal.
    connect(this, &LuHttpRequest::requestFinishedSignal, this, [this](bool ok, int code, const QString& message) {
        emit httpRequestFinished(ok, code, message, LuCoursePerformanceInfoList());
    });
}

void LuStudentHttpGetCoursePerformanceInfoList::setClassSchId(int id)
{
    classSchId = id;
}

void LuStudentHttpGetCoursePerformanceInfoList::slotRequest()
{
    QString query;
    query += QStringLiteral("classSchId=%1").arg(classSchId);
    query += QStringLiteral("&stuId=%1").arg(LuStudentSettings::userId());
    sendCall(2, QStringLiteral("/qm-client/stu-lesson-detail/listOnSameClass?") + query, true, QByteArray(), false);
}

void LuStudentHttpGetCoursePerformanceInfoList::messageParsing(const QByteArray& body)
{
    const QString label = QStringLiteral("LuStudentHttpGetCoursePerformanceInfoList");
    LuReplyStatus status;
    LuCoursePerformanceInfoList list;
    if (LuJsonCodec::jsonToCoursePerformanceInfoList(body, &list, &status)) {
        putOwnEntryFirst(list, LuStudentDataManager::instance()->userData().id);
        logOutcome(label, QStringLiteral("正常返回"));
        emit httpRequestFinished(true, status.errorCode, status.errorMessage, list);
    } else {
        logOutcome(label, QStringLiteral("数据返回异常"));
        emit httpRequestFinished(false, status.errorCode, status.errorMessage, list);
    }
    finishRequest();
}
