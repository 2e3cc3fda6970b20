/*
 * Fetches the schedule with one GET whose query is built from the saved student id and the debug
 * mode, then puts the decoded list and the total into the data store.
 */
#include "service/lustudenthttpgetcoursebriefdatalist.h"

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
    // Student 42 with debug mode off gives stuId=42&num=1&row=500&debug=false.
    QString query;
    query += QStringLiteral("stuId=%1").arg(LuStudentSettings::userId());
    query += QStringLiteral("&num=%1").arg(1);
    query += QStringLiteral("&row=%1").arg(500);
    query += QStringLiteral("&debug=%1")
                 .arg(LuStudentDataManager::instance()->debugMode() ? QStringLiteral("true") : QStringLiteral("false"));
    sendCall(LuHttpOperation::Get, QStringLiteral("/qm-client/class-sch/listByStuId?") + query, WithToken);
}

void LuStudentHttpGetCourseBriefDataList::messageParsing(const QByteArray& body)
{
    // The store signals the new schedule from this thread; queued receivers need the type.
    registerRecordType<LuCourseBriefInfoList>("LuCourseBriefInfoList");
    // The store step also takes the reply status, since the total is not part of the list. With
    // 620 lessons the list holds at most 500 while the total says 620.
    answerReply(body, &LuJsonCodec::jsonToCourseBriefInfoList,
        { QStringLiteral("LuStudentHttpGetCourseBriefDataList课次列表"), DataError },
        [](const LuCourseBriefInfoList& list, const LuReplyStatus& status) {
            LuStudentDataManager* store = LuStudentDataManager::instance();
            // Between these two calls the store has the new list beside the previous total.
            store->setCourseBriefInfoList(list);
            // The total of the whole schedule, also where it differs from the list's length.
            store->setCourseBriefInfoTotal(status.total);
        });
}
