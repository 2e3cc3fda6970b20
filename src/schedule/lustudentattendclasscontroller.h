#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include "core/lusingleton.h"
#include "core/luuseractionbuttonenum.h"
#include "model/lucoursebriefinfo.h"

class LuHttpRequest;
class LuStudentAttendClassWidget;

// The process-wide controller behind the attend-class page. It loads the server time and the
// schedule after each sign-in and each click of the attend-class button; runs the preview of a
// lesson (start request, the video on the preview page, end request with the award notice); and
// runs the entry into a lesson: saved devices applied, pay check, the question when one lesson
// hour will be used, the enter request, the engine-log upload with the operation report, and the
// hand-over to the classroom. Besides the bound page it keeps the lesson whose button was pressed:
// every request of that preview or entry, the video, the report and the classroom act on it, whatever
// the page shows meanwhile. GUI thread only.
class LuStudentAttendClassController : public QObject, public LuSingleton<LuStudentAttendClassController> {
    Q_OBJECT

public:
    // Binds the page's preview and enter buttons; null or the page already bound does nothing.
    void bindWidget(LuStudentAttendClassWidget* page);
    LuStudentAttendClassWidget* boundWidget() const;

    // Sends the server-time request; the request stores the time itself.
    void requestServerTime();
    // Sends the server-time request again (the count-down must not wait on an old one), then the
    // schedule request with the wait overlay; answers with getCourseBriefDataListFinished.
    void requestCourseBriefDataList();
    void startPrepareClass();
    void enterClass();
    void startPreparePlayer();
    // Applies the devices saved by the device test to the engine; false when a kind lists no
    // device (the later kinds are left as they were).
    bool applySavedDevices();
    // The preview page's completion callback: "完成预习" was pressed.
    static void prepareDoneCallback();

signals:
    void getCourseBriefDataListFinished(bool ok, int code, const QString& message);

public slots:
    void slotPrepareClassClicked();
    void slotEnterClassroomClicked();
    void slotUserActionButtonClicked(LuUserActionButtonEnum button);
    void slotPlayComplete();
    void slotLoginFinished(bool ok, int code, const QString& message);
    void slotStartEnterClass(bool ok, int code, const QString& message);

private:
    friend class LuSingleton<LuStudentAttendClassController>;

    LuStudentAttendClassController();
    ~LuStudentAttendClassController() override = default;

    // Moves the request to the network thread and starts it; the caller has connected its result.
    static void send(LuHttpRequest* request);
    bool buttonsIgnored() const;
    void onCourseBriefDataListReply(bool ok, int code, const QString& message);
    void onStartPrepareReply(bool ok, int code, const QString& message);
    void onPayChecked(bool ok, int code, const QString& message, bool isPay);
    void finishPreview();
    // The pay check and the rest of the entry, for the lesson in hand.
    void startEntry();
    // The lesson in hand is paid from now on, in the schedule too.
    void markLessonPaid();
    // Uploads a copy of the engine's log, then reports the entry with the enter request's outcome.
    void uploadEngineLog(bool enterOk, int enterCode);

    QPointer<LuStudentAttendClassWidget> m_widget;
    // The lesson of the preview or entry under way: the current lesson when its button was pressed.
    LuCourseBriefInfo m_lesson;
};
