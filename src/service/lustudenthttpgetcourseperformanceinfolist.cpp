/*
 * Fetches the results of one lesson, reorders them around the signed-in student and hands them out
 * through httpRequestFinished.
 */
#include "service/lustudenthttpgetcourseperformanceinfolist.h"

#include "core/lustudentsettings.h"
#include "model/lujsoncodec.h"
#include "model/lustudentdatamanager.h"

namespace {
// Moves the entry of ownId to the front (the others keep their order) and marks it.
void putOwnEntryFirst(LuCoursePerformanceInfoList& list, int ownId)
{
    // With ownId 3, the ids 5, 8, 3 become 3, 5, 8. The loop stops at the first match, so a second
    // entry with the same id is neither moved nor marked.
    for (int i = 0; i < list.size(); ++i) {
        if (list.at(i).stuId == ownId) {
            list.move(i, 0);
            break;
        }
    }
    // The id is checked again because the loop also ends without a match; the empty test must come
    // first, as first() needs an element.
    if (!list.isEmpty() && list.first().stuId == ownId)
        list.first().isCurrentStudent = true;
}
} // namespace

LuStudentHttpGetCoursePerformanceInfoList::LuStudentHttpGetCoursePerformanceInfoList(QObject* parent)
    : LuStudentRequestBase(TokenDelegate, parent)
{
    registerRecordType<LuCoursePerformanceInfoList>("LuCoursePerformanceInfoList");
    forwardFailureTo<LuCoursePerformanceInfoList>(&LuStudentHttpGetCoursePerformanceInfoList::httpRequestFinished);
}

void LuStudentHttpGetCoursePerformanceInfoList::setClassSchId(int id)
{
    m_classSchId = id;
}

void LuStudentHttpGetCoursePerformanceInfoList::slotRequest()
{
    QString query;
    query += QStringLiteral("classSchId=%1").arg(m_classSchId);
    query += QStringLiteral("&stuId=%1").arg(LuStudentSettings::userId());
    sendCall(LuHttpOperation::Get, QStringLiteral("/qm-client/stu-lesson-detail/listOnSameClass?") + query, WithToken);
}

void LuStudentHttpGetCoursePerformanceInfoList::messageParsing(const QByteArray& body)
{
    answerReply(
        body, &LuJsonCodec::jsonToCoursePerformanceInfoList,
        { QStringLiteral("LuStudentHttpGetCoursePerformanceInfoList"), DataError },
        [](LuCoursePerformanceInfoList& list) {
            // The list comes by non-const reference so that the new order reaches the signal. The
            // id compared is the stored user record's, while the query used the settings' id.
            putOwnEntryFirst(list, LuStudentDataManager::instance()->userData().id);
        },
        &LuStudentHttpGetCoursePerformanceInfoList::httpRequestFinished);
}
