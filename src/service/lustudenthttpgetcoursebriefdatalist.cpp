#include "service/lustudenthttpgetcoursebriefdatalist.h"

#include <QMetaType>

#include "core/lustudentsettings.h"
#include "model/lucoursebriefinfo.h"
#include "model/lujsoncodec.h"
#include "model/lureplystatus.h"
#include "model/lustudentdatamanager.h"

LuStudentHttpGetCourseBriefDataList::LuStudentHttpGetCourseBriefDataList(QObject* parent)
    : LuStudentRequestBase(TokenDelegate, parent)
{
}

void LuStudentHttpGetCourseBriefDataList::slotRequest()
{
    QString query;
    query += QStringLiteral("stuId=%1").arg(LuStudentSettings::userId());
    query += QStringLiteral("&num=%1").arg(1);
    query += QStringLiteral("&row=%1").arg(500);
    query += QStringLiteral("&debug=%1")
                 .arg(LuStudentDataManager::instance()->debugMode() ? QStringLiteral("true") : QStringLiteral("false"));
    sendCall(2, QStringLiteral("/qm-client/class-sch/listByStuId?") + query, true, QByteArray(), false);
}

void LuStudentHttpGetCourseBriefDataList::messageParsing(const QByteArray& body)
{
    // The store signals the new schedule from this thread; queued receivers need the type.
    qRegisterMetaType<LuCourseBriefInfoList>("LuCourseBriefInfoList");
    qRegisterMetaType<LuCourseBriefInfoList>("LuCourseBriefInfoList&");

    const QString label = QStringLiteral("LuStudentHttpGetCourseBriefDataList课次列表");
    LuReplyStatus status;
    LuCourseBriefInfoList list;
    if (LuJsonCodec::jsonToCourseBriefInfoList(body, &list, &status)) {
        logOutcome(label, QStringLiteral("正常返回"));
        LuStudentDataManager* store = LuStudentDataManager::instance();
        store->setCourseBriefInfoList(list);
        store->setCourseBriefInfoTotal(status.total);
        emit requestFinishedSignal(true, status.errorCode, status.errorMessage);
    } else {
        logOutcome(label, QStringLiteral("数据返回异常"));
        emit requestFinishedSignal(false, status.errorCode, status.errorMessage);
    }
    finishRequest();
}
