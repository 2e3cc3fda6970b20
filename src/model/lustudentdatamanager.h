#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QReadWriteLock>
#include <QVector>

#include "core/lusingleton.h"
#include "core/luuseractionbuttonenum.h"
#include "model/lucompanioninfo.h"
#include "model/lucoursebriefinfo.h"
#include "model/lucourseinfo.h"
#include "model/lucourserecordinfo.h"
#include "model/lusubjectinfo.h"
#include "model/luwebsocketlogindata.h"
#include "model/userdata.h"

class LuTeacherVideoWidget;
class LuStudentVideoWidget;
class LuWebEngineView;
class LuPreparePlayerWidget;

// The one in-memory store of the signed-in student's state. Requests write it from the network
// thread, screens and controllers read it on the GUI thread.
//
// Thread safety: one read-write lock guards every field. Setters copy their argument in under the
// write lock; getters hand out copies (records are implicitly shared, so copies are cheap) taken
// under the read lock, so no reader ever sees a half-written record. Record getters return const
// copies: changing a record means get, modify, set. Signals are emitted after the write, outside the
// lock, with a snapshot of the stored field: a record is always stored before it is signalled, and
// a slot may call back into the store freely.
//
// Widget pointers are kept, never owned nor dereferenced here.
class LuStudentDataManager : public QObject, public LuSingleton<LuStudentDataManager> {
    Q_OBJECT

public:
    const LuLoginInfo loginInfo() const;
    // Also saves the phone number as the settings' user name.
    void setLoginInfo(const LuLoginInfo& info);
    const LuPersonalInfo editedPersonalInfo() const;
    void setEditedPersonalInfo(const LuPersonalInfo& info);
    const UserData userData() const;
    // Stores the record, saves its id and access token in the settings, emits userDataChanged.
    // False when the id or the token could not be saved.
    bool setUserData(const UserData& data);
    const LuVerifyCodeInfo verifyCodeInfo() const;
    void setVerifyCodeInfo(const LuVerifyCodeInfo& info);
    bool debugMode() const;
    void setDebugMode(bool debug);
    const LuWebSocketLoginData webSocketLoginData() const;
    void setWebSocketLoginData(const LuWebSocketLoginData& data, bool notify);

    // Server clock in whole seconds: the base of setServerTime plus the seconds since.
    int serverTime() const;
    void setServerTime(int seconds);
    // False until the first setServerTime.
    bool hasServerTime() const;

    LuTeacherVideoWidget* teacherVideoWidget() const;
    void setTeacherVideoWidget(LuTeacherVideoWidget* widget);
    const QVector<LuStudentVideoWidget*> studentVideoWidgets() const;
    void setStudentVideoWidgets(const QVector<LuStudentVideoWidget*>& widgets);
    LuWebEngineView* courseWebView() const;
    void setCourseWebView(LuWebEngineView* view);
    int extraValue() const;
    void setExtraValue(int value);

    // Class clock in whole seconds (negative before the lesson's start); no signal.
    int classTime() const;
    void setClassTime(int seconds);

    const LuCompanionInfo companionInfo() const;
    void setCompanionInfo(const LuCompanionInfo& info);
    const LuCourseBriefInfoList courseBriefInfoList() const;
    void setCourseBriefInfoList(const LuCourseBriefInfoList& list);
    void appendCourseBriefInfoList(const LuCourseBriefInfoList& list);
    // Replaces the first entry with info's id and signals; no such entry: no change, no signal.
    void updateCourseBriefInfo(const LuCourseBriefInfo& info);
    int courseBriefInfoTotal() const;
    void setCourseBriefInfoTotal(int total);
    const LuCourseBriefInfo currentCourseBriefInfo() const;
    void setCurrentCourseBriefInfo(const LuCourseBriefInfo& info);
    bool isInLiveRoom() const;
    void setInLiveRoom(bool inLiveRoom);
    int prepareAwardCount() const;
    void setPrepareAwardCount(int count);

    const LuCourseRecordInfoList afterClassCourseRecordInfoList() const;
    void setAfterClassCourseRecordInfoList(const LuCourseRecordInfoList& list);
    const LuCoursePerformanceInfoList afterClassCoursePerformanceInfoList() const;
    void setAfterClassCoursePerformanceInfoList(const LuCoursePerformanceInfoList& list);
    const LuCourseDetailInfo afterClassCourseDetailInfo() const;
    void setAfterClassCourseDetailInfo(const LuCourseDetailInfo& info);
    const LuCourseHomeworkInfo afterClassCourseHomeworkInfo() const;
    void setAfterClassCourseHomeworkInfo(const LuCourseHomeworkInfo& info);
    // The area the homework was opened from: 1 after class, 3 personal centre.
    LuUserActionButtonEnum homeworkOrigin() const;
    void setHomeworkOrigin(const LuUserActionButtonEnum& origin);
    int afterClassClassSchId() const;
    void setAfterClassClassSchId(int classSchId);

    const LuSubjectInfoList subjectInfoList() const;
    void setSubjectInfoList(const LuSubjectInfoList& list);
    const LuSubjectInfo currentSubjectInfo() const;
    void setCurrentSubjectInfo(const LuSubjectInfo& info);
    int currentSubjectNumber() const;
    void setCurrentSubjectNumber(int number);
    bool isHomeworkRunning() const;
    void setHomeworkRunning(bool running);

    const LuCourseInfoList courseInfoList() const;
    void setCourseInfoList(const LuCourseInfoList& list);
    const LuCoursePartDetailInfoList coursePartDetailInfoList() const;
    void setCoursePartDetailInfoList(const LuCoursePartDetailInfoList& list);
    int noticeSelectedIndex() const;
    void setNoticeSelectedIndex(int index);

    int mineSelectedClassSchId() const;
    void setMineSelectedClassSchId(int classSchId);
    const LuCourseRecordInfoList mineCourseRecordInfoList() const;
    void setMineCourseRecordInfoList(const LuCourseRecordInfoList& list);
    const LuCoursePerformanceInfoList mineCoursePerformanceInfoList() const;
    void setMineCoursePerformanceInfoList(const LuCoursePerformanceInfoList& list);
    const LuCourseHomeworkInfo mineCourseHomeworkInfo() const;
    void setMineCourseHomeworkInfo(const LuCourseHomeworkInfo& info);
    const LuCourseDetailInfo mineCourseDetailInfo() const;
    void setMineCourseDetailInfo(const LuCourseDetailInfo& info);
    bool isDeviceTesting() const;
    void setDeviceTesting(bool testing);

    LuPreparePlayerWidget* preparePlayerWidget() const;
    void setPreparePlayerWidget(LuPreparePlayerWidget* widget);

    // Forgets every record of the signed-in student (form, user record, classroom data, schedule,
    // lesson lists, after-class, homework and personal-centre records) so that the next account
    // starts from the initial values, and ends the homework-running flag with the homework; then
    // emits userDataChanged and courseBriefInfoListChanged. The settings file, the clocks, the widget
    // pointers and the other busy flags are left alone.
    void clearStudentData();

signals:
    void userDataChanged(UserData& data);
    void webSocketLoginDataUpdated(LuWebSocketLoginData& data);
    void courseBriefInfoListChanged(LuCourseBriefInfoList& list);
    void serverTimeUpdate();

private:
    // Emits userDataChanged with the stored record, on the store's own thread.
    void notifyUserData();
    friend class LuSingleton<LuStudentDataManager>;

    explicit LuStudentDataManager(QObject* parent = nullptr);
    ~LuStudentDataManager() override;

    void emitCourseBriefInfoListChanged();
    void resetStudentRecords();

    mutable QReadWriteLock m_lock;

    LuLoginInfo m_loginInfo;
    LuPersonalInfo m_editedPersonalInfo;
    UserData m_userData;
    LuVerifyCodeInfo m_verifyCodeInfo;
    bool m_debugMode = false;
    LuWebSocketLoginData m_webSocketLoginData;
    int m_serverTimeBase = 0;
    QElapsedTimer m_serverClock;
    LuTeacherVideoWidget* m_teacherVideoWidget = nullptr;
    QVector<LuStudentVideoWidget*> m_studentVideoWidgets;
    LuWebEngineView* m_courseWebView = nullptr;
    int m_extraValue = 0;
    int m_classTimeBase = 0;
    QElapsedTimer m_classClock;
    LuCompanionInfo m_companionInfo;
    LuCourseBriefInfoList m_courseBriefInfoList;
    int m_courseBriefInfoTotal = -1;
    LuCourseBriefInfo m_currentCourseBriefInfo;
    bool m_isInLiveRoom = false;
    int m_prepareAwardCount = 0;
    LuCourseRecordInfoList m_afterClassCourseRecordInfoList;
    LuCoursePerformanceInfoList m_afterClassCoursePerformanceInfoList;
    LuCourseDetailInfo m_afterClassCourseDetailInfo;
    LuCourseHomeworkInfo m_afterClassCourseHomeworkInfo;
    LuUserActionButtonEnum m_homeworkOrigin = LuUserActionAfterClass;
    int m_afterClassClassSchId = -1;
    LuSubjectInfoList m_subjectInfoList;
    LuSubjectInfo m_currentSubjectInfo;
    int m_currentSubjectNumber = 0;
    bool m_isHomeworkRunning = false;
    LuCourseInfoList m_courseInfoList;
    LuCoursePartDetailInfoList m_coursePartDetailInfoList;
    int m_noticeSelectedIndex = 0;
    int m_mineSelectedClassSchId = -1;
    LuCourseRecordInfoList m_mineCourseRecordInfoList;
    LuCoursePerformanceInfoList m_mineCoursePerformanceInfoList;
    LuCourseHomeworkInfo m_mineCourseHomeworkInfo;
    LuCourseDetailInfo m_mineCourseDetailInfo;
    bool m_isDeviceTesting = false;
    LuPreparePlayerWidget* m_preparePlayerWidget = nullptr;
};
