/*
 * Holds the session state of the signed-in student in memory and shares it between threads. Every
 * field is read and written under one read-write lock, and getters return copies, so a caller
 * works on a snapshot and stores changes through the matching setter. Signals are emitted only
 * after the lock is released, so slots may call back into the manager. User data, websocket login
 * data, the brief course list and the server time announce their changes; the other setters store
 * silently. The server and class times are not stored as running values but computed from a base
 * and a timer at each read. Signing out resets the student's records in one step.
 */
#include "model/lustudentdatamanager.h"

#include <algorithm>

#include <QThread>

#include "core/lustudentsettings.h"
#include "model/lumetatypes.h"

namespace {

// Whole seconds on a clock made of a base and a monotonic timer; an unstarted timer reads the base.
int clockSeconds(int base, const QElapsedTimer& timer)
{
    // Before the first start elapsed() has no meaning, so the base is returned as it is.
    if (!timer.isValid())
        return base;
    // The division drops the part of a second: base 100 with 2999 ms elapsed gives 102. The timer
    // is monotonic, so changing the computer's clock does not shift the result.
    return base + static_cast<int>(timer.elapsed() / 1000);
}

} // namespace

LuStudentDataManager::LuStudentDataManager(QObject* parent)
    : QObject(parent)
{
    // Has to happen before a signal of this object is delivered through a queued connection.
    // Further instances may repeat the call at no cost.
    registerLuMetaTypes();
}

LuStudentDataManager::~LuStudentDataManager() = default;

// Keeps the whole record in memory but passes only the phone to the settings, as the user name.
// The settings call comes after the inner block, so readers are not held up by it.
void LuStudentDataManager::setLoginInfo(const LuLoginInfo& info)
{
    {
        QWriteLocker locker(&m_lock);
        m_loginInfo = info;
    }
    LuStudentSettings::setUserName(info.phone);
}

// Stores the record, saves its id and access token, then announces it. The return value speaks
// only of the saving: on false the new record is still in memory and has still been announced.
bool LuStudentDataManager::setUserData(const UserData& data)
{
    {
        QWriteLocker locker(&m_lock);
        m_userData = data;
    }
    // Both results are taken before they are combined; calling the setters inside the && would
    // skip the token whenever saving the id failed.
    const bool idSaved = LuStudentSettings::setUserId(data.id);
    const bool tokenSaved = LuStudentSettings::setAccessToken(data.accessToken);
    notifyUserData();
    return idSaved && tokenSaved;
}

void LuStudentDataManager::notifyUserData()
{
    // The record is read when the lambda runs, not when it is created. If A and then B are stored
    // before a queued call runs, both announcements carry B. The signal gets a local copy, so a
    // slot cannot reach the stored record through its argument.
    const auto announce = [this] {
        UserData stored = userData();
        emit userDataChanged(stored);
    };
    // A reply read on a request thread: the screens hear of it on their own thread, with the record
    // as it is when they hear it, so that an older record handed over late never shows over a newer
    // one stored meanwhile.
    if (QThread::currentThread() == thread())
        announce();
    else
        QMetaObject::invokeMethod(this, announce, Qt::QueuedConnection);
}

// With notify false the record is replaced silently. Unlike the user data, the signal is emitted
// on the calling thread, so receivers living on another thread depend on a queued connection.
void LuStudentDataManager::setWebSocketLoginData(const LuWebSocketLoginData& data, bool notify)
{
    {
        QWriteLocker locker(&m_lock);
        m_webSocketLoginData = data;
    }
    if (notify) {
        // Read back through the getter after the lock is free; if another thread stored a newer
        // record in between, that newer one is announced.
        LuWebSocketLoginData stored = webSocketLoginData();
        emit webSocketLoginDataUpdated(stored);
    }
}

int LuStudentDataManager::serverTime() const
{
    QReadLocker locker(&m_lock);
    return clockSeconds(m_serverTimeBase, m_serverClock);
}

// Lets callers tell a time received from the server from the bare base that serverTime() returns
// before the clock has started.
bool LuStudentDataManager::hasServerTime() const
{
    QReadLocker locker(&m_lock);
    return m_serverClock.isValid();
}

void LuStudentDataManager::setServerTime(int seconds)
{
    {
        // Base and timer must change under the same lock. With base 1000 and 60 seconds elapsed, a
        // reader seeing a new base of 1060 with the old timer would get 1120.
        QWriteLocker locker(&m_lock);
        m_serverTimeBase = seconds;
        m_serverClock.restart();
    }
    emit serverTimeUpdate();
}

// Works like serverTime() but on its own base and timer, so setting one clock leaves the other
// alone.
int LuStudentDataManager::classTime() const
{
    QReadLocker locker(&m_lock);
    return clockSeconds(m_classTimeBase, m_classClock);
}

// Emits no signal; whoever shows the class time has to ask for it.
void LuStudentDataManager::setClassTime(int seconds)
{
    QWriteLocker locker(&m_lock);
    m_classTimeBase = seconds;
    m_classClock.restart();
}

// Replaces the list only. The total is a separate value and has to be set through
// setCourseBriefInfoTotal().
void LuStudentDataManager::setCourseBriefInfoList(const LuCourseBriefInfoList& list)
{
    {
        QWriteLocker locker(&m_lock);
        m_courseBriefInfoList = list;
    }
    emitCourseBriefInfoListChanged();
}

// Adds to the end without looking for duplicates: a course already in the list appears twice, and
// updateCourseBriefInfo() would then replace only the first. The signal carries the whole list,
// not just the added part.
void LuStudentDataManager::appendCourseBriefInfoList(const LuCourseBriefInfoList& list)
{
    {
        QWriteLocker locker(&m_lock);
        m_courseBriefInfoList.append(list);
    }
    emitCourseBriefInfoListChanged();
}

// Replaces the first entry with the same id and keeps its position. The current course is a
// separate copy and does not follow this change.
void LuStudentDataManager::updateCourseBriefInfo(const LuCourseBriefInfo& info)
{
    {
        // Search and assignment share one write lock, because the iterator would be invalid if
        // another thread changed the list between them.
        QWriteLocker locker(&m_lock);
        auto entry = std::find_if(m_courseBriefInfoList.begin(), m_courseBriefInfoList.end(),
            [&info](const LuCourseBriefInfo& candidate) { return candidate.id == info.id; });
        // An unknown id changes nothing and is not announced; the locker releases the lock on this
        // return too.
        if (entry == m_courseBriefInfoList.end())
            return;
        *entry = info;
    }
    emitCourseBriefInfoListChanged();
}

// The origin is not among the records that clearStudentData() resets, so it stays until the next
// call.
void LuStudentDataManager::setHomeworkOrigin(const LuUserActionButtonEnum& origin)
{
    QWriteLocker locker(&m_lock);
    m_homeworkOrigin = origin;
}

// Empties the student's records for sign-out and tells listeners of the user data and the course
// list. The settings saved by setLoginInfo() and setUserData() are not touched here.
void LuStudentDataManager::clearStudentData()
{
    {
        // One lock spans the whole reset, so a reader never meets a half-cleared set within a
        // single call.
        QWriteLocker locker(&m_lock);
        resetStudentRecords();
    }
    // Must follow the block above, since the announcement reads the record through a getter that
    // takes the lock itself. Called from another thread, this signal is queued while the course
    // list signal below goes out at once.
    notifyUserData();
    emitCourseBriefInfoListChanged();
}

// Shared by every change to the list. Call it without holding the lock, because it reads the list
// back through the locking getter.
void LuStudentDataManager::emitCourseBriefInfoListChanged()
{
    LuCourseBriefInfoList stored = courseBriefInfoList();
    emit courseBriefInfoListChanged(stored);
}

// Takes no lock itself: the caller must hold the write lock. A new field that belongs to one
// student has to be added here, or it carries over to the next account. The clocks, debug mode,
// widget pointers, extra value, homework origin and the live-room and device-testing flags keep
// their values.
void LuStudentDataManager::resetStudentRecords()
{
    m_loginInfo = LuLoginInfo();
    m_editedPersonalInfo = LuPersonalInfo();
    m_userData = UserData();
    m_verifyCodeInfo = LuVerifyCodeInfo();
    m_webSocketLoginData = LuWebSocketLoginData();
    m_companionInfo = LuCompanionInfo();
    m_courseBriefInfoList.clear();
    // No real count can be -1, so a cleared total differs from a list known to hold 0 courses.
    m_courseBriefInfoTotal = -1;
    m_currentCourseBriefInfo = LuCourseBriefInfo();
    m_prepareAwardCount = 0;
    m_afterClassCourseRecordInfoList.clear();
    m_afterClassCoursePerformanceInfoList.clear();
    m_afterClassCourseDetailInfo = LuCourseDetailInfo();
    m_afterClassCourseHomeworkInfo = LuCourseHomeworkInfo();
    // -1 stands for no class selected, as it does for the mine area below; 0 would look like an
    // ordinary id.
    m_afterClassClassSchId = -1;
    m_subjectInfoList.clear();
    m_currentSubjectInfo = LuSubjectInfo();
    m_currentSubjectNumber = 0;
    // A homework of the student signed out is over: the next account's after-class area and
    // navigation must not take it for one under way.
    m_isHomeworkRunning = false;
    m_courseInfoList.clear();
    m_coursePartDetailInfoList.clear();
    m_noticeSelectedIndex = 0;
    m_mineSelectedClassSchId = -1;
    m_mineCourseRecordInfoList.clear();
    m_mineCoursePerformanceInfoList.clear();
    m_mineCourseHomeworkInfo = LuCourseHomeworkInfo();
    m_mineCourseDetailInfo = LuCourseDetailInfo();
}

// The pattern of the getters below: the copy is made while the read lock is held, so it is
// complete even if a writer is waiting. The const return type stops a caller from modifying the
// temporary in the belief that it changes the stored record.
const LuLoginInfo LuStudentDataManager::loginInfo() const
{
    QReadLocker locker(&m_lock);
    return m_loginInfo;
}

const LuPersonalInfo LuStudentDataManager::editedPersonalInfo() const
{
    QReadLocker locker(&m_lock);
    return m_editedPersonalInfo;
}

// Reading, editing and setting back are separate locked steps; if two threads do this at once, the
// later set overwrites the earlier one.
void LuStudentDataManager::setEditedPersonalInfo(const LuPersonalInfo& value)
{
    QWriteLocker locker(&m_lock);
    m_editedPersonalInfo = value;
}

const UserData LuStudentDataManager::userData() const
{
    QReadLocker locker(&m_lock);
    return m_userData;
}

const LuVerifyCodeInfo LuStudentDataManager::verifyCodeInfo() const
{
    QReadLocker locker(&m_lock);
    return m_verifyCodeInfo;
}

void LuStudentDataManager::setVerifyCodeInfo(const LuVerifyCodeInfo& value)
{
    QWriteLocker locker(&m_lock);
    m_verifyCodeInfo = value;
}

bool LuStudentDataManager::debugMode() const
{
    QReadLocker locker(&m_lock);
    return m_debugMode;
}

void LuStudentDataManager::setDebugMode(bool value)
{
    QWriteLocker locker(&m_lock);
    m_debugMode = value;
}

// Callers that update this record work on the returned copy and hand it back through
// setWebSocketLoginData().
const LuWebSocketLoginData LuStudentDataManager::webSocketLoginData() const
{
    QReadLocker locker(&m_lock);
    return m_webSocketLoginData;
}

// The lock guards the pointer, not the widget behind it. Qt widgets may be used only on the GUI
// thread, whichever thread fetched the pointer.
LuTeacherVideoWidget* LuStudentDataManager::teacherVideoWidget() const
{
    QReadLocker locker(&m_lock);
    return m_teacherVideoWidget;
}

// Replaces the pointer without deleting the previous widget.
void LuStudentDataManager::setTeacherVideoWidget(LuTeacherVideoWidget* value)
{
    QWriteLocker locker(&m_lock);
    m_teacherVideoWidget = value;
}

// The vector is a copy but its elements point to the same widgets, so the caller must not assume
// they outlive their owner.
const QVector<LuStudentVideoWidget*> LuStudentDataManager::studentVideoWidgets() const
{
    QReadLocker locker(&m_lock);
    return m_studentVideoWidgets;
}

void LuStudentDataManager::setStudentVideoWidgets(const QVector<LuStudentVideoWidget*>& value)
{
    QWriteLocker locker(&m_lock);
    m_studentVideoWidgets = value;
}

LuWebEngineView* LuStudentDataManager::courseWebView() const
{
    QReadLocker locker(&m_lock);
    return m_courseWebView;
}

void LuStudentDataManager::setCourseWebView(LuWebEngineView* value)
{
    QWriteLocker locker(&m_lock);
    m_courseWebView = value;
}

int LuStudentDataManager::extraValue() const
{
    QReadLocker locker(&m_lock);
    return m_extraValue;
}

void LuStudentDataManager::setExtraValue(int value)
{
    QWriteLocker locker(&m_lock);
    m_extraValue = value;
}

const LuCompanionInfo LuStudentDataManager::companionInfo() const
{
    QReadLocker locker(&m_lock);
    return m_companionInfo;
}

void LuStudentDataManager::setCompanionInfo(const LuCompanionInfo& value)
{
    QWriteLocker locker(&m_lock);
    m_companionInfo = value;
}

const LuCourseBriefInfoList LuStudentDataManager::courseBriefInfoList() const
{
    QReadLocker locker(&m_lock);
    return m_courseBriefInfoList;
}

// The total is kept apart from the list, which may hold only the pages loaded so far; do not take
// it for the list's length.
int LuStudentDataManager::courseBriefInfoTotal() const
{
    QReadLocker locker(&m_lock);
    return m_courseBriefInfoTotal;
}

void LuStudentDataManager::setCourseBriefInfoTotal(int value)
{
    QWriteLocker locker(&m_lock);
    m_courseBriefInfoTotal = value;
}

const LuCourseBriefInfo LuStudentDataManager::currentCourseBriefInfo() const
{
    QReadLocker locker(&m_lock);
    return m_currentCourseBriefInfo;
}

// Stores an independent copy; the matching entry in the brief list is not changed.
void LuStudentDataManager::setCurrentCourseBriefInfo(const LuCourseBriefInfo& value)
{
    QWriteLocker locker(&m_lock);
    m_currentCourseBriefInfo = value;
}

bool LuStudentDataManager::isInLiveRoom() const
{
    QReadLocker locker(&m_lock);
    return m_isInLiveRoom;
}

void LuStudentDataManager::setInLiveRoom(bool value)
{
    QWriteLocker locker(&m_lock);
    m_isInLiveRoom = value;
}

int LuStudentDataManager::prepareAwardCount() const
{
    QReadLocker locker(&m_lock);
    return m_prepareAwardCount;
}

void LuStudentDataManager::setPrepareAwardCount(int value)
{
    QWriteLocker locker(&m_lock);
    m_prepareAwardCount = value;
}

// The after-class records that follow are separate from the mine records further down: setting one
// group leaves the other as it was, and signing out clears both.
const LuCourseRecordInfoList LuStudentDataManager::afterClassCourseRecordInfoList() const
{
    QReadLocker locker(&m_lock);
    return m_afterClassCourseRecordInfoList;
}

void LuStudentDataManager::setAfterClassCourseRecordInfoList(const LuCourseRecordInfoList& value)
{
    QWriteLocker locker(&m_lock);
    m_afterClassCourseRecordInfoList = value;
}

const LuCoursePerformanceInfoList LuStudentDataManager::afterClassCoursePerformanceInfoList() const
{
    QReadLocker locker(&m_lock);
    return m_afterClassCoursePerformanceInfoList;
}

void LuStudentDataManager::setAfterClassCoursePerformanceInfoList(const LuCoursePerformanceInfoList& value)
{
    QWriteLocker locker(&m_lock);
    m_afterClassCoursePerformanceInfoList = value;
}

const LuCourseDetailInfo LuStudentDataManager::afterClassCourseDetailInfo() const
{
    QReadLocker locker(&m_lock);
    return m_afterClassCourseDetailInfo;
}

void LuStudentDataManager::setAfterClassCourseDetailInfo(const LuCourseDetailInfo& value)
{
    QWriteLocker locker(&m_lock);
    m_afterClassCourseDetailInfo = value;
}

const LuCourseHomeworkInfo LuStudentDataManager::afterClassCourseHomeworkInfo() const
{
    QReadLocker locker(&m_lock);
    return m_afterClassCourseHomeworkInfo;
}

void LuStudentDataManager::setAfterClassCourseHomeworkInfo(const LuCourseHomeworkInfo& value)
{
    QWriteLocker locker(&m_lock);
    m_afterClassCourseHomeworkInfo = value;
}

LuUserActionButtonEnum LuStudentDataManager::homeworkOrigin() const
{
    QReadLocker locker(&m_lock);
    return m_homeworkOrigin;
}

int LuStudentDataManager::afterClassClassSchId() const
{
    QReadLocker locker(&m_lock);
    return m_afterClassClassSchId;
}

void LuStudentDataManager::setAfterClassClassSchId(int value)
{
    QWriteLocker locker(&m_lock);
    m_afterClassClassSchId = value;
}

const LuSubjectInfoList LuStudentDataManager::subjectInfoList() const
{
    QReadLocker locker(&m_lock);
    return m_subjectInfoList;
}

// Does not touch the current subject or its number, so a caller that loads new questions has to
// set those as well.
void LuStudentDataManager::setSubjectInfoList(const LuSubjectInfoList& value)
{
    QWriteLocker locker(&m_lock);
    m_subjectInfoList = value;
}

const LuSubjectInfo LuStudentDataManager::currentSubjectInfo() const
{
    QReadLocker locker(&m_lock);
    return m_currentSubjectInfo;
}

void LuStudentDataManager::setCurrentSubjectInfo(const LuSubjectInfo& value)
{
    QWriteLocker locker(&m_lock);
    m_currentSubjectInfo = value;
}

int LuStudentDataManager::currentSubjectNumber() const
{
    QReadLocker locker(&m_lock);
    return m_currentSubjectNumber;
}

// Stored as given, with no check against the length of the subject list.
void LuStudentDataManager::setCurrentSubjectNumber(int value)
{
    QWriteLocker locker(&m_lock);
    m_currentSubjectNumber = value;
}

bool LuStudentDataManager::isHomeworkRunning() const
{
    QReadLocker locker(&m_lock);
    return m_isHomeworkRunning;
}

// Besides this setter, signing out also puts the flag back to false.
void LuStudentDataManager::setHomeworkRunning(bool value)
{
    QWriteLocker locker(&m_lock);
    m_isHomeworkRunning = value;
}

const LuCourseInfoList LuStudentDataManager::courseInfoList() const
{
    QReadLocker locker(&m_lock);
    return m_courseInfoList;
}

void LuStudentDataManager::setCourseInfoList(const LuCourseInfoList& value)
{
    QWriteLocker locker(&m_lock);
    m_courseInfoList = value;
}

const LuCoursePartDetailInfoList LuStudentDataManager::coursePartDetailInfoList() const
{
    QReadLocker locker(&m_lock);
    return m_coursePartDetailInfoList;
}

void LuStudentDataManager::setCoursePartDetailInfoList(const LuCoursePartDetailInfoList& value)
{
    QWriteLocker locker(&m_lock);
    m_coursePartDetailInfoList = value;
}

int LuStudentDataManager::noticeSelectedIndex() const
{
    QReadLocker locker(&m_lock);
    return m_noticeSelectedIndex;
}

// No range check is made here; a user of the index has to compare it with the list it selects
// from.
void LuStudentDataManager::setNoticeSelectedIndex(int value)
{
    QWriteLocker locker(&m_lock);
    m_noticeSelectedIndex = value;
}

int LuStudentDataManager::mineSelectedClassSchId() const
{
    QReadLocker locker(&m_lock);
    return m_mineSelectedClassSchId;
}

// Changes only the selected id. The mine records below still belong to the earlier selection until
// their own setters are called.
void LuStudentDataManager::setMineSelectedClassSchId(int value)
{
    QWriteLocker locker(&m_lock);
    m_mineSelectedClassSchId = value;
}

const LuCourseRecordInfoList LuStudentDataManager::mineCourseRecordInfoList() const
{
    QReadLocker locker(&m_lock);
    return m_mineCourseRecordInfoList;
}

void LuStudentDataManager::setMineCourseRecordInfoList(const LuCourseRecordInfoList& value)
{
    QWriteLocker locker(&m_lock);
    m_mineCourseRecordInfoList = value;
}

const LuCoursePerformanceInfoList LuStudentDataManager::mineCoursePerformanceInfoList() const
{
    QReadLocker locker(&m_lock);
    return m_mineCoursePerformanceInfoList;
}

void LuStudentDataManager::setMineCoursePerformanceInfoList(const LuCoursePerformanceInfoList& value)
{
    QWriteLocker locker(&m_lock);
    m_mineCoursePerformanceInfoList = value;
}

const LuCourseHomeworkInfo LuStudentDataManager::mineCourseHomeworkInfo() const
{
    QReadLocker locker(&m_lock);
    return m_mineCourseHomeworkInfo;
}

void LuStudentDataManager::setMineCourseHomeworkInfo(const LuCourseHomeworkInfo& value)
{
    QWriteLocker locker(&m_lock);
    m_mineCourseHomeworkInfo = value;
}

const LuCourseDetailInfo LuStudentDataManager::mineCourseDetailInfo() const
{
    QReadLocker locker(&m_lock);
    return m_mineCourseDetailInfo;
}

void LuStudentDataManager::setMineCourseDetailInfo(const LuCourseDetailInfo& value)
{
    QWriteLocker locker(&m_lock);
    m_mineCourseDetailInfo = value;
}

bool LuStudentDataManager::isDeviceTesting() const
{
    QReadLocker locker(&m_lock);
    return m_isDeviceTesting;
}

// Signing out leaves this flag alone, so the code that sets it also has to clear it.
void LuStudentDataManager::setDeviceTesting(bool value)
{
    QWriteLocker locker(&m_lock);
    m_isDeviceTesting = value;
}

LuPreparePlayerWidget* LuStudentDataManager::preparePlayerWidget() const
{
    QReadLocker locker(&m_lock);
    return m_preparePlayerWidget;
}

// As with the other widgets, only the pointer is stored: the previous one is not deleted, and a
// widget about to be destroyed has to be replaced here first or readers get a dangling pointer.
void LuStudentDataManager::setPreparePlayerWidget(LuPreparePlayerWidget* value)
{
    QWriteLocker locker(&m_lock);
    m_preparePlayerWidget = value;
}
