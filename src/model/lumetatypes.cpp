/*
 * Registers the application's record types with Qt's meta-object system, which finds the argument
 * types of a queued signal by name at run time. Calling registerLuMetaTypes() runs the whole list
 * on the first call and does nothing on later ones. A record that is to cross threads in a signal
 * needs its own line in the list.
 */
#include "model/lumetatypes.h"

#include <QMetaType>

#include "model/lucoursebriefinfo.h"
#include "model/lucourserecordinfo.h"
#include "model/luwebsocketlogindata.h"
#include "model/userdata.h"
#include "model/versiondata.h"

namespace {

// Both names lead to the same type T. Qt's signature normalisation turns "const T&" into "T" but
// keeps "T&", so the reference spelling needs a registration of its own.
template <typename T> void registerWithReference(const char* name, const char* referenceName)
{
    qRegisterMetaType<T>(name);
    qRegisterMetaType<T>(referenceName);
}

// The result carries no information; it exists so that the call can initialise a static variable.
bool registerAll()
{
    registerWithReference<UserData>("UserData", "UserData&");
    registerWithReference<LuWebSocketLoginData>("LuWebSocketLoginData", "LuWebSocketLoginData&");
    registerWithReference<LuWebSocketAwardData>("LuWebSocketAwardData", "LuWebSocketAwardData&");
    registerWithReference<LuCourseCurrentPageInfo>("LuCourseCurrentPageInfo", "LuCourseCurrentPageInfo&");
    registerWithReference<LuCourseBriefInfo>("LuCourseBriefInfo", "LuCourseBriefInfo&");
    registerWithReference<LuCourseBriefInfoList>("LuCourseBriefInfoList", "LuCourseBriefInfoList&");
    registerWithReference<LuCourseRecordInfo>("LuCourseRecordInfo", "LuCourseRecordInfo&");
    registerWithReference<LuCourseRecordInfoList>("LuCourseRecordInfoList", "LuCourseRecordInfoList&");
    registerWithReference<LuCoursePerformanceInfo>("LuCoursePerformanceInfo", "LuCoursePerformanceInfo&");
    registerWithReference<LuCoursePerformanceInfoList>("LuCoursePerformanceInfoList", "LuCoursePerformanceInfoList&");
    registerWithReference<LuCourseHomeworkInfo>("LuCourseHomeworkInfo", "LuCourseHomeworkInfo&");
    registerWithReference<LuCourseDetailInfo>("LuCourseDetailInfo", "LuCourseDetailInfo&");
    registerWithReference<VersionData>("VersionData", "VersionData&");
    return true;
}

} // namespace

void registerLuMetaTypes()
{
    // A function-local static is initialised exactly once, also when threads race to it.
    static const bool s_registered = registerAll();
    Q_UNUSED(s_registered)
}
