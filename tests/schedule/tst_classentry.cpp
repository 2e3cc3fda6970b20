// The class-entry controller against the local service: the schedule load after sign-in, the
// entry (devices, pay check, question, enter request, engine-log upload and report) and the
// preview (start request, the video on page 3, the two end requests, the award notice).
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QtTest>

#include "app/lumainwindow.h"
#include "live/lustudentlivecontroller.h"
#include "connection/lustudentwebsocktcontroller.h"
#include "classroomroutes.h"
#include "core/globalsignal.h"
#include "core/luenginelogcopy.h"
#include "core/lupathmanager.h"
#include "core/lustudentsettings.h"
#include "homework/luprepareplayerwidget.h"
#include "model/lustudentdatamanager.h"
#include "platform/player/luplayer.h"
#include "platform/rtc/lurtcengine.h"
#include "schedule/luclassbriefwidgetview.h"
#include "schedule/lustudentattendclasscontroller.h"
#include "schedule/lustudentattendclasswidget.h"
#include "pace.h"
#include "schedulefixture.h"
#include "scheduleroutes.h"
#include "staticfiles.h"
#include "support/messageboxdriver.h"

using lutest::RecordedRequest;
using lutest::ScheduleRoutes;

namespace {
// These paths serve both to script an answer and to pick out recorded requests, so each must equal
// the path the client really asks for, without its query.
const QString kSchedulePath = QStringLiteral("/qm-client/class-sch/listByStuId");
const QString kTimePath = QStringLiteral("/qm-common/common/getCurTimeStamp");
const QString kIsPayPath = QStringLiteral("/qm-client/class-sch/isPay");
const QString kEnterPath = QStringLiteral("/qm-client/stu-lesson-detail/start");
const QString kPrepareStartPath = QStringLiteral("/qm-client/stu-prepare-detail/start");
const QString kPrepareEndPath = QStringLiteral("/qm-client/stu-prepare-detail/end");
const QString kReportPath = QStringLiteral("/qm-client/opt-detail");

// Builds one lesson that starts about secondsFromNow after the computer's clock; a negative value
// puts the start in the past. The duration is in seconds. The id alone ties the lesson to what the
// local service knows of it, so a case may give a known id a start time of its own.
LuCourseBriefInfo lesson(int id, qint64 secondsFromNow, bool paid, const QString& video, int duration = 1800)
{
    LuCourseBriefInfo info;
    // startTime holds no seconds, so the start has to be a whole minute. Rounding down and adding
    // a minute puts it 1 to 60 s later than asked, never earlier. With the clock at 1000 and 120
    // asked: 1120 / 60 * 60 = 1080, plus 60 is 1140, which is 140 s ahead.
    const QDateTime start
        = QDateTime::fromSecsSinceEpoch((QDateTime::currentSecsSinceEpoch() + secondsFromNow) / 60 * 60 + 60);
    info.id = id;
    // Date and time are both taken from the same local QDateTime, so a start that falls past
    // midnight gets the next day's date along with its small hour.
    info.classDate = start.toString(QStringLiteral("yyyy-MM-dd"));
    info.startTime = start.toString(QStringLiteral("HH:mm"));
    info.courseDetailCnName = QStringLiteral("预习课");
    info.courseDetailEnName = QStringLiteral("Preview");
    info.courseDetailPrepareUrl = video;
    info.duration = duration;
    info.isPay = paid;
    info.remainLessonCnt = 20;
    return info;
}
} // namespace

// Drives the real controller through the page's own signals and judges it by the requests,
// classroom frames and page changes that follow. The cases share one fixture and one controller,
// and QtTest runs them in the order of the slots below. init() wipes the service's requests and
// scripts before each case and data row; classroom records are not wiped there, so a case that
// counts logins clears them itself.
class TestClassEntry : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void signInLoadsTimeThenSchedule();
    void attendButtonReloads();
    void entryAsksForUnpaidLesson_data();
    void entryAsksForUnpaidLesson();
    void enterUploadsLogAndReports_data();
    void enterUploadsLogAndReports();
    void admittedEntryEntersTheClassroom();
    void payCheckFailureIsShown_data();
    void payCheckFailureIsShown();
    void buttonsIgnoredOverErrorPage();
    void savedDevicesApplied();
    void engineLogCopiesAreOwnEach();

    void previewToEndEntersSoonLesson();
    void previewOfEndedLessonDoesNotEnter();
    void previewLeftByBackKeepsNoClaim();
    void brokenPreviewAsksRetryAndSendsNoEnd_data();
    void brokenPreviewAsksRetryAndSendsNoEnd();
    void actsOnTheLessonPressed_data();
    void actsOnTheLessonPressed();

private:
    // Shows the lessons on the attend-class page with the server clock at the computer's clock.
    void showSchedule(const LuCourseBriefInfoList& list);
    // Bodies of the engine-log reports since init(), in the order they arrived. The entry sends
    // its report after the enter request and the upload, so waiting for the first one means both
    // can be checked without waiting again.
    QList<QJsonObject> reports() const;
    // Classroom logins (msgTag 101) for the lesson since the records were last cleared.
    int classroomLogins(int lessonId);
    // Passes at once if the overlay is already off, so call it after an action that has turned the
    // overlay on.
    void waitIdle();

    ScheduleFixture fixture;
    // The singleton, fetched in initTestCase() once the fixture has started; it is not owned here.
    LuStudentAttendClassController* controller = nullptr;
};

void TestClassEntry::initTestCase()
{
    QVERIFY(fixture.start());
    controller = LuStudentAttendClassController::instance();
    // The cases emit signals of the page and expect this controller to act, which works only if it
    // is bound to the very page the fixture shows.
    QCOMPARE(controller->boundWidget(), fixture.attendPage());
    fixture.window()->setCurrentPage(1);
    // Stands in for the log the engine would have written; the entry uploads a copy of it and the
    // cases compare the uploaded bytes. WriteOnly truncates what an earlier run left, and the text
    // reaches the disk when the local QFile closes at the end of this function.
    QFile log(QDir(LuPathManager::instance()->logDir()).filePath(QStringLiteral("AgoraSDK.log")));
    QVERIFY(log.open(QIODevice::WriteOnly));
    log.write("engine log of the lesson\n");
}

void TestClassEntry::init()
{
    // The cases compare absolute request counts, so a request or scripted failure left from the
    // case before would spoil them.
    fixture.service().clearRequests();
    fixture.service().clearScripts();
}

void TestClassEntry::cleanup()
{
    // A case that entered a class leaves the classroom, so that its login cannot land in the next case.
    LuStudentWebSocktController::instance()->logoutAndClose();
    QTRY_COMPARE_WITH_TIMEOUT(fixture.classroom().openConnections(), 0, 10000);
    // A failed check returns from its case at once, possibly with the overlay still on, and the
    // next case would then start under it.
    LuMainWindow::instance()->hideWait();
}

void TestClassEntry::waitIdle()
{
    // On a timeout the macro returns from this function alone: the case is marked failed, but its
    // remaining lines still run.
    QTRY_VERIFY_WITH_TIMEOUT(!ScheduleFixture::waitOverlayShown(), 10000);
}

// Fills the store and then tells the page the load has finished, just as the controller's signal
// would. No request is made, so the counts a case checks hold nothing but its own actions. The
// clock and the list go in first because the page reads them when it is told.
void TestClassEntry::showSchedule(const LuCourseBriefInfoList& list)
{
    LuStudentDataManager::instance()->setServerTime(int(QDateTime::currentSecsSinceEpoch()));
    LuStudentDataManager::instance()->setCourseBriefInfoList(list);
    fixture.attendPage()->getCourseBriefDataListFinished(true, 0, QString());
}

int TestClassEntry::classroomLogins(int lessonId)
{
    int logins = 0;
    // Frames are matched by roomId, which carries the lesson's id. A frame without one reads as 0
    // and matches no lesson used here.
    for (const lutest::ClassroomFrame& frame : fixture.classroom().framesWithTag(101))
        logins += frame.json().value(QStringLiteral("roomId")).toInt() == lessonId ? 1 : 0;
    return logins;
}

QList<QJsonObject> TestClassEntry::reports() const
{
    QList<QJsonObject> found;
    // A body that is not valid JSON becomes an empty object and still counts, so a broken report
    // shows up as a wrong field, not as a missing report.
    for (const RecordedRequest& request : fixture.service().requestsTo(kReportPath))
        found.append(QJsonDocument::fromJson(request.body).object());
    return found;
}

void TestClassEntry::signInLoadsTimeThenSchedule()
{
    // A failed sign-in must not load anything.
    controller->slotLoginFinished(false, 3, QStringLiteral("验证码错误"));
    // Requests go out asynchronously, so proving that none is sent takes a moment with the event
    // loop running.
    QTest::qWait(200);
    QVERIFY(fixture.service().requests().isEmpty());

    controller->slotLoginFinished(true, 0, QString());
    QVERIFY(ScheduleFixture::waitOverlayShown());
    // The spy is made after the call; this relies on the answers being delivered once wait() runs
    // the event loop. The overlay, by contrast, is checked above without any wait, because it has
    // to be on when the slot returns.
    QSignalSpy finished(controller, &LuStudentAttendClassController::getCourseBriefDataListFinished);
    QVERIFY(finished.wait(10000));
    QVERIFY(finished.at(0).at(0).toBool());
    QVERIFY(!ScheduleFixture::waitOverlayShown());
    const QList<RecordedRequest> requests = fixture.service().requests();
    // Exactly two requests in this order: the server time comes first, so that the lessons can be
    // measured against it when they arrive.
    QCOMPARE(requests.size(), 2);
    QCOMPARE(requests.at(0).path, kTimePath);
    QCOMPARE(requests.at(1).path, kSchedulePath);
    // The whole query is compared, so the order of the parameters counts too. 1234 is the id of
    // the fixture's signed-in student.
    QCOMPARE(requests.at(1).query, QStringLiteral("stuId=1234&num=1&row=500&debug=false"));
    // The page shows the demo schedule: the first lesson starts in a few minutes.
    LuStudentAttendClassWidget* page = fixture.attendPage();
    QTRY_COMPARE(page->pager()->count(), 5);
    // The text is read as a property, which spares the case the label's class. Only its beginning
    // is compared, since the remaining time after it changes as the clock runs.
    QVERIFY(page->findChild<QWidget*>(QStringLiteral("mTipLabel"))
                ->property("text")
                .toString()
                .startsWith(QStringLiteral("距离上课")));
}

void TestClassEntry::attendButtonReloads()
{
    // The notice button comes first to show that it leaves the schedule alone: had it loaded the
    // schedule too, the counts below would be 2 instead of 1.
    emit GlobalSignal::instance()->userActionButtonClicked(LuUserActionNoticeClass);
    emit GlobalSignal::instance()->userActionButtonClicked(LuUserActionAttendClass);
    QVERIFY(ScheduleFixture::waitOverlayShown());
    waitIdle();
    QCOMPARE(fixture.service().requestsTo(kSchedulePath).size(), 1);
    QCOMPARE(fixture.service().requestsTo(kTimePath).size(), 1);
}

void TestClassEntry::entryAsksForUnpaidLesson_data()
{
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<int>("lessonId");
    // Lessons the service counts as unpaid until their class or preview starts.
    QTest::newRow("confirmed") << true << int(ScheduleRoutes::s_tomorrowLessonId);
    // A second lesson id, because the confirmed row starts its lesson and the service then no
    // longer counts that one as unpaid.
    QTest::newRow("cancelled") << false << int(ScheduleRoutes::s_dayAfterLessonId);
}

// Presses "enter" on a lesson that is not paid and answers the question either way. Confirming
// carries the entry through to the classroom login; cancelling stops it before the enter request
// and leaves the lesson unpaid.
void TestClassEntry::entryAsksForUnpaidLesson()
{
    QFETCH(bool, confirm);
    QFETCH(int, lessonId);
    // The login counts below start from here, since init() clears the HTTP service and not the
    // classroom.
    fixture.classroom().clearRecords();
    showSchedule({ lesson(lessonId, 120, false, QString()) });
    LuMessageBoxView question;
    // Armed before the press, so that the box is answered as soon as it opens. The contents are
    // copied in the callback, because the box cannot be counted on once its button has been
    // pressed.
    LuMessageBoxDriver::pressWhenShown(
        confirm ? QStringLiteral("confirmButton") : QStringLiteral("cancelButton"),
        [&question](LuMessageBox* box) { question = LuMessageBoxDriver::read(box); }, 10000);
    emit fixture.attendPage()->enterClassButtonClicked();
    // The pay check has to be answered before the question can appear, so the case waits for the
    // copied text and does not expect it when emit returns.
    QTRY_VERIFY_WITH_TIMEOUT(!question.text.isEmpty(), 10000);
    QCOMPARE(question.text, QStringLiteral("马上要上课喽！\n(进入教室,自动扣除1节课时)"));
    QCOMPARE(question.confirmCaption, QStringLiteral("确认"));
    QCOMPARE(question.cancelCaption, QStringLiteral("取消"));
    // The two ways end differently: a confirmed entry is through its requests when the report
    // arrives, while a cancelled one sends no report and is over when the overlay goes off.
    if (confirm)
        QTRY_COMPARE_WITH_TIMEOUT(reports().size(), 1, 10000);
    else
        waitIdle();
    QCOMPARE(fixture.service().requestsTo(kEnterPath).size(), confirm ? 1 : 0);
    // The stored lesson began as unpaid. Confirming has to flip the flag in the store and
    // cancelling has to leave it, so the expected value is confirm itself.
    QCOMPARE(LuStudentDataManager::instance()->courseBriefInfoList().first().isPay, confirm);
    // A confirmed entry has signed in to the classroom before the next case begins.
    if (confirm)
        QTRY_COMPARE_WITH_TIMEOUT(classroomLogins(lessonId), 1, 10000);
    else
        QCOMPARE(classroomLogins(lessonId), 0);
    // A confirmed entry keeps the overlay on while its classroom login is pending, and the case
    // does not wait for that to end.
    LuMainWindow::instance()->hideWait();
}

void TestClassEntry::enterUploadsLogAndReports_data()
{
    QTest::addColumn<int>("enterError");
    QTest::addColumn<int>("reportCode");
    QTest::addColumn<QString>("reportText");
    QTest::newRow("admitted") << 0 << 0 << QStringLiteral("加入教室http请求正常");
    // The service's own code does not become the report's errorCode: a refusal with 7 is reported
    // as 3, and the 7 appears in the text.
    QTest::newRow("refused") << 7 << 3 << QStringLiteral("加入教室http请求异常 code:7");
}

// Enters a paid lesson, once admitted and once refused. Either way the engine log goes up and one
// report is sent; what differs is the report's code and text, the overlay and whether the
// classroom login follows.
void TestClassEntry::enterUploadsLogAndReports()
{
    QFETCH(int, enterError);
    QFETCH(int, reportCode);
    QFETCH(QString, reportText);
    if (enterError) {
        lutest::Script refuse;
        refuse.errorCode = enterError;
        refuse.success = false;
        fixture.service().script(kEnterPath, refuse);
        // The request's error delegate tells the student; the controller itself shows nothing.
        LuMessageBoxDriver::pressWhenShown(QStringLiteral("wideButton"), {}, 10000);
    }
    fixture.classroom().clearRecords();
    showSchedule({ lesson(ScheduleRoutes::s_soonLessonId, 120, true, QString()) });
    emit fixture.attendPage()->enterClassButtonClicked();
    // The report is the last request of the entry, so the counts and contents below are final once
    // it is here.
    QTRY_COMPARE_WITH_TIMEOUT(reports().size(), 1, 10000);
    // A paid lesson is entered without a question.
    QCOMPARE(fixture.service().requestsTo(kIsPayPath).size(), 1);
    QCOMPARE(fixture.service().requestsTo(kEnterPath).size(), 1);
    const QJsonObject report = reports().first();
    QCOMPARE(report.value(QStringLiteral("optType")).toInt(), 3);
    QCOMPARE(report.value(QStringLiteral("errorCode")).toInt(), reportCode);
    QCOMPARE(report.value(QStringLiteral("errorMessage")).toString(), reportText);
    QCOMPARE(report.value(QStringLiteral("classSchId")).toInt(), int(ScheduleRoutes::s_soonLessonId));
    // The engine's log went up, and its copy is gone again.
    const QString logUrl = report.value(QStringLiteral("logUrl")).toString();
    // The address is then used to fetch the file back from the service, which shows that the
    // report points to this very upload and not just to some address.
    QVERIFY(!logUrl.isEmpty());
    QCOMPARE(fixture.service().uploadedFile(logUrl), QByteArray("engine log of the lesson\n"));
    // The pattern covers the copies under whatever ending their names have, so a copy left behind
    // by any upload so far would be found.
    QVERIFY(QDir(LuPathManager::instance()->privateTempDir()).entryList({ QStringLiteral("tempAgoraSDK*") }).isEmpty());
    // Admitted, the overlay stays on for the classroom login, which goes out; refused, it is off.
    QCOMPARE(ScheduleFixture::waitOverlayShown(), enterError == 0);
    if (enterError == 0)
        QTRY_COMPARE(classroomLogins(ScheduleRoutes::s_soonLessonId), 1);
    else
        QCOMPARE(classroomLogins(ScheduleRoutes::s_soonLessonId), 0);
    LuMainWindow::instance()->hideWait();
}

void TestClassEntry::admittedEntryEntersTheClassroom()
{
    // This time the classroom answers the login, with the lesson's companion document.
    lutest::ClassroomService& classroom = fixture.classroom();
    lutest::ClassroomRoutes::install(fixture.service(), classroom);
    // The lesson began a minute ago. The lambda below captures this by value because the classroom
    // may call it after this function has returned.
    const qint64 started = QDateTime::currentSecsSinceEpoch() - 60;
    // The classroom asks this for every login. The return value says whether the lesson exists,
    // and only the soon lesson does; the start time goes back through the pointer.
    classroom.setLessonLookup([started](int lessonId, qint64* startSecs) {
        *startSecs = started;
        return lessonId == ScheduleRoutes::s_soonLessonId;
    });
    classroom.clearAnswers();
    classroom.clearRecords();
    // Connected before the entry begins, so the verdict cannot slip by unseen.
    QSignalSpy verdict(LuStudentWebSocktController::instance(), &LuStudentWebSocktController::shouldEnterLiveRoom);

    showSchedule({ lesson(ScheduleRoutes::s_soonLessonId, 120, true, QString()) });
    emit fixture.attendPage()->enterClassButtonClicked();
    // The entry signs in to the classroom; its login answer and document lead into the live class.
    QVERIFY(verdict.wait(20000));
    // The verdict alone is not enough: the lines below also check that one login went out, that
    // the stored login data names this room, that the window moved to page 2 and that the overlay
    // ended.
    QCOMPARE(verdict.constFirst().at(0).toBool(), true);
    QCOMPARE(classroomLogins(ScheduleRoutes::s_soonLessonId), 1);
    QCOMPARE(LuStudentDataManager::instance()->webSocketLoginData().roomId, int(ScheduleRoutes::s_soonLessonId));
    QCOMPARE(fixture.currentPage(), 2);
    QVERIFY(LuStudentDataManager::instance()->isInLiveRoom());
    QVERIFY(!ScheduleFixture::waitOverlayShown());

    LuStudentLiveController::instance()->quit();
    // Leaving sends one logout frame (msgTag 102) and then closes the connection. Both are
    // awaited, so that nothing of this class reaches the next case.
    QTRY_COMPARE(classroom.framesWithTag(102).size(), 1);
    QTRY_COMPARE(classroom.openConnections(), 0);
    // The answers were cleared above; setting one for the login again keeps later cases from
    // inheriting that state.
    classroom.setAnswer(101, lutest::ClassroomAnswer());
    fixture.window()->setCurrentPage(1);
    waitIdle();
}

void TestClassEntry::payCheckFailureIsShown_data()
{
    QTest::addColumn<QString>("serverMessage");
    QTest::addColumn<QString>("shown");
    // The tags must come back unchanged in the box's text: the server's message is passed on as it
    // is, neither stripped nor altered. Without a message, the row below expects the general
    // network text.
    QTest::newRow("server's text") << QStringLiteral("<b>课程不存在</b>") << QStringLiteral("<b>课程不存在</b>");
    QTest::newRow("no text") << QString() << QStringLiteral("网络开小差了，请检查网络设置");
}

// The lesson is paid in the store, yet the entry still asks the service first. When that check
// fails, the entry ends there: a message, the overlay off and no enter request.
void TestClassEntry::payCheckFailureIsShown()
{
    QFETCH(QString, serverMessage);
    QFETCH(QString, shown);
    lutest::Script failure;
    failure.success = false;
    failure.errorCode = 9;
    failure.errorMessage = serverMessage;
    fixture.service().script(kIsPayPath, failure);
    showSchedule({ lesson(ScheduleRoutes::s_soonLessonId, 120, true, QString()) });
    LuMessageBoxView message;
    // The answer comes through the request thread; a busy machine may take a while.
    LuMessageBoxDriver::pressWhenShown(
        QStringLiteral("wideButton"), [&message](LuMessageBox* box) { message = LuMessageBoxDriver::read(box); },
        30000);
    emit fixture.attendPage()->enterClassButtonClicked();
    // Waits for the text itself, so an empty view before the box has opened does not count as an
    // answer.
    QTRY_COMPARE_WITH_TIMEOUT(message.text, shown, 30000);
    QCOMPARE(message.wideCaption, QStringLiteral("确定"));
    QVERIFY(!ScheduleFixture::waitOverlayShown());
    QVERIFY(fixture.service().requestsTo(kEnterPath).isEmpty());
}

void TestClassEntry::buttonsIgnoredOverErrorPage()
{
    // A lesson that could be entered is loaded first and stays in the store, so the error page is
    // what makes the buttons do nothing, not an empty schedule.
    showSchedule({ lesson(ScheduleRoutes::s_soonLessonId, 120, true, QString()) });
    fixture.attendPage()->getCourseBriefDataListFinished(false, -1, QStringLiteral("网络异常"));
    emit fixture.attendPage()->enterClassButtonClicked();
    emit fixture.attendPage()->preapreClassButtonClicked();
    // Time for a wrongly sent request or a wrongly opened box to show itself.
    QTest::qWait(300);
    QVERIFY(fixture.service().requests().isEmpty());
    QVERIFY(!LuMessageBoxDriver::openBox());
}

// applySavedDevices() picks the camera, microphone and speaker named in the settings. The engine
// is given device lists here, so the outcome does not depend on the computer's hardware.
void TestClassEntry::savedDevicesApplied()
{
    using Devices = QList<LuRtcEngine::Device>;
    LuRtcEngine* engine = LuRtcEngine::create();
    engine->setScriptedDevices(LuRtc::VideoCaptureDevice, Devices { { "cam-a", "Camera A" } });
    engine->setScriptedDevices(LuRtc::RecordingDevice, Devices { { "mic-a", "Mic A" }, { "mic-b", "Mic B" } });
    engine->setScriptedDevices(LuRtc::PlayoutDevice, Devices { { "spk-a", "Speaker A" } });
    LuStudentSettings::setCameraName(QStringLiteral("cam-a"));
    LuStudentSettings::setMicrophoneName(QStringLiteral("mic-b"));
    // The text "NULL" matches no scripted speaker. The playout device stays unselected, and the
    // call still succeeds.
    LuStudentSettings::setSpeakerName(QStringLiteral("NULL"));
    QVERIFY(controller->applySavedDevices());
    QCOMPARE(engine->currentDevice(LuRtc::VideoCaptureDevice), QByteArray("cam-a"));
    QCOMPARE(engine->currentDevice(LuRtc::RecordingDevice), QByteArray("mic-b"));
    QVERIFY(engine->currentDevice(LuRtc::PlayoutDevice).isEmpty());
    QVERIFY(LuRtcEngine::calls().contains(QStringLiteral("enableVideo() -> 0")));

    // Without a camera nothing further is selected.
    engine->setScriptedDevices(LuRtc::VideoCaptureDevice, Devices {});
    // A microphone other than the selected one is saved, so that finding "mic-b" still in place
    // proves the call stopped at the missing camera.
    LuStudentSettings::setMicrophoneName(QStringLiteral("mic-a"));
    QVERIFY(!controller->applySavedDevices());
    QCOMPARE(engine->currentDevice(LuRtc::RecordingDevice), QByteArray("mic-b"));
    // An empty list means "no such device", while nullopt takes the scripted list away altogether.
    // Without this, later cases would enter a class with no camera.
    for (int type : { LuRtc::VideoCaptureDevice, LuRtc::RecordingDevice, LuRtc::PlayoutDevice })
        engine->setScriptedDevices(type, std::nullopt);
}

void TestClassEntry::engineLogCopiesAreOwnEach()
{
    // The class entry, the classroom login and the class exit may upload at once: each its own copy.
    const QString first = LuEngineLogCopy::make();
    const QString second = LuEngineLogCopy::make();
    QVERIFY(!first.isEmpty());
    QVERIFY(first != second);
    QVERIFY(first.startsWith(LuPathManager::instance()->privateTempDir()));
    // The first copy is deleted before the second is read, so the second has to be a file of its
    // own with the whole content.
    QFile::remove(first);
    QFile copy(second);
    QVERIFY(copy.open(QIODevice::ReadOnly));
    // The engine's own lines, written since, may follow.
    QVERIFY(copy.readAll().startsWith("engine log of the lesson\n"));
    // QFile::remove() closes the file before it deletes it, so no copy is left in the temporary
    // directory.
    copy.remove();
}

// The full path of a preview: the question for an unpaid lesson, the start request, the video to
// its end, the end panel, "finish" with its award notice, and then the class entry without a
// further press.
void TestClassEntry::previewToEndEntersSoonLesson()
{
    // The id is tomorrow's lesson as the service knows it, but the page goes by the start given
    // here, 121 to 180 s ahead, so the lesson counts as about to begin.
    showSchedule({ lesson(ScheduleRoutes::s_tomorrowLessonId, 120, false, fixture.mediaUrl("short-red.webm")) });
    LuMessageBoxView question;
    LuMessageBoxDriver::pressWhenShown(
        QStringLiteral("confirmButton"), [&question](LuMessageBox* box) { question = LuMessageBoxDriver::read(box); });
    emit fixture.attendPage()->preapreClassButtonClicked();
    // Checked right after emit, with no wait: the preview's question opens and is answered while
    // the signal is being handled.
    QCOMPARE(question.text, QStringLiteral("马上进入预习喽！\n(进入预习,自动扣除1节课时)"));
    QTRY_COMPARE_WITH_TIMEOUT(fixture.currentPage(), 3, 10000);
    QCOMPARE(fixture.service().requestsTo(kPrepareStartPath).size(), 1);
    QVERIFY(LuStudentDataManager::instance()->courseBriefInfoList().first().isPay);

    // The video ends by itself: the end request goes out silently, the end panel shows.
    LuPreparePlayerWidget* player = fixture.playerPage();
    QTRY_VERIFY_WITH_TIMEOUT(player->isEndPanelVisible(), 15000);
    QTRY_COMPARE_WITH_TIMEOUT(fixture.service().requestsTo(kPrepareEndPath).size(), 1, 10000);
    // The award comes with the answer to the end request, hence another wait after the request has
    // been seen.
    QTRY_COMPARE(LuStudentDataManager::instance()->prepareAwardCount(), 2);

    LuMessageBoxView notice;
    LuMessageBoxDriver::pressWhenShown(
        QStringLiteral("wideButton"), [&notice](LuMessageBox* box) { notice = LuMessageBoxDriver::read(box); }, 10000);
    player->findChild<QPushButton*>(QStringLiteral("finishButton"))->click();
    QTRY_COMPARE_WITH_TIMEOUT(fixture.currentPage(), 1, 10000);
    QCOMPARE(notice.text, QStringLiteral("预习完成啦"));
    QCOMPARE(notice.countText, QStringLiteral("x 2"));
    // Two end requests in all: the silent one when the video ended and the one from the finish
    // button.
    QCOMPARE(fixture.service().requestsTo(kPrepareEndPath).size(), 2);
    // The lesson opens within 10 minutes: straight on into the classroom.
    QTRY_COMPARE_WITH_TIMEOUT(fixture.service().requestsTo(kIsPayPath).size(), 1, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(reports().size(), 1, 10000);
    LuMainWindow::instance()->hideWait();
}

// The clock is placed so that the lesson is still running when the preview starts and over when it
// finishes; finishing must then lead back to the page and no further.
void TestClassEntry::previewOfEndedLessonDoesNotEnter()
{
    // A one-minute lesson that ends while its preview plays.
    LuCourseBriefInfo info
        = lesson(ScheduleRoutes::s_runningLessonId, -60, true, fixture.mediaUrl("short-red.webm"), 60);
    // lesson() rounds, so the real start is read back from its texts. With -60 the rounding gives
    // the current minute: clock 1000, 940 / 60 * 60 + 60 = 960.
    const QDateTime start
        = QDateTime::fromString(info.classDate + QLatin1Char(' ') + info.startTime, QStringLiteral("yyyy-MM-dd HH:mm"));
    LuStudentDataManager::instance()->setCourseBriefInfoList({ info });
    // showSchedule() would set the server clock to the computer's, so the steps are done by hand.
    // At 58 s into a 60 s lesson the remaining time reads -58, and two seconds of video are enough
    // to pass the end.
    LuStudentDataManager::instance()->setServerTime(int(start.toSecsSinceEpoch() + 58));
    fixture.attendPage()->getCourseBriefDataListFinished(true, 0, QString());
    QCOMPARE(fixture.attendPage()->currentDiffTimeSec(), -58);
    emit fixture.attendPage()->preapreClassButtonClicked();
    QTRY_COMPARE_WITH_TIMEOUT(fixture.currentPage(), 3, 10000);
    LuPreparePlayerWidget* player = fixture.playerPage();
    QTRY_VERIFY_WITH_TIMEOUT(player->isEndPanelVisible(), 15000);
    // Confirms that the lesson really ended during the video; otherwise the missing pay check
    // below would prove nothing.
    QVERIFY(fixture.attendPage()->currentDiffTimeSec() < -60);
    LuMessageBoxDriver::pressWhenShown(QStringLiteral("wideButton"), {}, 10000);
    player->findChild<QPushButton*>(QStringLiteral("finishButton"))->click();
    QTRY_COMPARE_WITH_TIMEOUT(fixture.currentPage(), 1, 10000);
    // Time for an entry that should not happen to send its pay check.
    QTest::qWait(500);
    QVERIFY(fixture.service().requestsTo(kIsPayPath).isEmpty());
}

void TestClassEntry::previewLeftByBackKeepsNoClaim()
{
    // A long video, so that it is still playing when the back button is pressed.
    showSchedule({ lesson(ScheduleRoutes::s_soonLessonId, 120, true, fixture.mediaUrl("long-blue.webm")) });
    emit fixture.attendPage()->preapreClassButtonClicked();
    LuPreparePlayerWidget* player = fixture.playerPage();
    QTRY_VERIFY_WITH_TIMEOUT(player->isOpened(), 15000);
    // The back button asks before it leaves, and the answer is ready in advance.
    LuMessageBoxDriver::pressWhenShown(QStringLiteral("confirmButton"));
    player->findChild<QPushButton*>(QStringLiteral("backButton"))->click();
    QCOMPARE(fixture.currentPage(), 1);
    // Another caller's preview plays to its end: this lesson's end request is not sent.
    fixture.service().clearRequests();
    // Starts a video directly on the player, without the controller. If the controller still held
    // the lesson left above, the end of this video would send that lesson's end request.
    player->playerReset(fixture.mediaUrl(QStringLiteral("short-red.webm")), nullptr);
    QSignalSpy completed(player, &LuPreparePlayerWidget::sigPlayCompleted);
    fixture.window()->setCurrentPage(3);
    QVERIFY(completed.wait(15000));
    QTest::qWait(300);
    QVERIFY(fixture.service().requestsTo(kPrepareEndPath).isEmpty());
    fixture.window()->setCurrentPage(1);
}

void TestClassEntry::brokenPreviewAsksRetryAndSendsNoEnd_data()
{
    QTest::addColumn<qint64>("stallAfter");
    // A row uses one of the two: -1 in stallAfter means no stall, and 0 in cutAfter means no cut.
    QTest::addColumn<qint64>("cutAfter");
    // At 1 MB/s in 64 kB pieces, the answer stops and the connection stays open.
    QTest::newRow("stall before the index") << qint64(100 * 1000) << qint64(0);
    QTest::newRow("stall at 500 kB") << qint64(500 * 1000) << qint64(0);
    QTest::newRow("stall at 1 MB") << qint64(1000 * 1000) << qint64(0);
    // The connection closes short of the file's size.
    QTest::newRow("cut at 700 kB") << qint64(-1) << qint64(700 * 1000);
}

// A preview whose video stops coming is a failure: the retry question, never the end panel, and no
// prepare-end request.
void TestClassEntry::brokenPreviewAsksRetryAndSendsNoEnd()
{
    QFETCH(qint64, stallAfter);
    QFETCH(qint64, cutAfter);
    lutest::Pace pace;
    // At this rate the stall at 500 kB comes after about half a second, and the one at 1 MB after
    // about a second.
    pace.bytesPerSecond = 1000 * 1000;
    pace.stallAfterBytes = stallAfter;
    fixture.files().setPace(pace);
    fixture.files().setCutAfter(cutAfter);
    // In milliseconds. The player gives up after 2 s without data, well within the 20 s the case
    // waits for the question.
    luPlayerSetStallTimeout(2000);
    // A failed check returns early, so the shared file server and the player's timeout are put
    // back by a guard, not by lines at the end. Releasing the silent connections ends the answers
    // that a stall left open.
    const auto restore = qScopeGuard([this] {
        fixture.files().setPace(lutest::Pace());
        fixture.files().setCutAfter(0);
        fixture.files().releaseSilent();
        luPlayerSetStallTimeout(0);
    });
    showSchedule({ lesson(ScheduleRoutes::s_soonLessonId, 120, true, fixture.mediaUrl("snow-short.webm")) });
    LuMessageBoxView question;
    LuMessageBoxDriver::pressWhenShown(
        QStringLiteral("cancelButton"), [&question](LuMessageBox* box) { question = LuMessageBoxDriver::read(box); },
        20000);
    QSignalSpy completed(fixture.playerPage(), &LuPreparePlayerWidget::sigPlayCompleted);
    emit fixture.attendPage()->preapreClassButtonClicked();
    // "离开" on the question leaves for the student frame.
    QTRY_COMPARE_WITH_TIMEOUT(question.text, QStringLiteral("网络开小差了，请检查网络设置！"), 20000);
    QTRY_COMPARE_WITH_TIMEOUT(fixture.currentPage(), 1, 5000);
    QVERIFY(!fixture.playerPage()->isEndPanelVisible());
    QCOMPARE(completed.count(), 0);
    // Leaving after a failure also has to close the player; a count above 0 would mean one is
    // still open.
    QCOMPARE(luPlayerOpenCount(), 0);
    QVERIFY(fixture.service().requestsTo(kPrepareEndPath).isEmpty());
}

void TestClassEntry::actsOnTheLessonPressed_data()
{
    QTest::addColumn<bool>("preview");
    QTest::addColumn<int>("firstId");
    QTest::newRow("entry") << false << 4210;
    // The rows use separate ids, 4210 to 4212 and 4220 to 4222, so a lesson started and paid in
    // the first row does not turn up in the second.
    QTest::newRow("preview, then the entry after it") << true << 4220;
}

// The page leaves out the ended lesson while the store keeps it, so positions differ: B is third
// in the store but second on the page. Each request has to name B's id, also after the paid mark
// has rebuilt the page; mixing up the two positions would pick A.
void TestClassEntry::actsOnTheLessonPressed()
{
    QFETCH(bool, preview);
    QFETCH(int, firstId);
    // The store still holds a lesson that ended ten minutes ago; A starts in about 3 minutes, B in 7.
    const int endedId = firstId;
    const int aId = firstId + 1;
    const int bId = firstId + 2;
    const QString aVideo = fixture.mediaUrl(QStringLiteral("long-blue.webm"));
    const QString bVideo = fixture.mediaUrl(QStringLiteral("short-red.webm"));
    fixture.classroom().clearRecords();
    // The player's call record is shared by the cases; cleared here, it shows which video this
    // preview opened.
    luPlayerClearCalls();
    // With rounding, the ended lesson began 840 to 899 s ago and lasted 300 s. A starts in 181 to
    // 240 s and B in 421 to 480 s, so B is still within the ten minutes in which a finished
    // preview goes straight on into the class.
    showSchedule(
        { lesson(endedId, -900, true, aVideo, 300), lesson(aId, 180, false, aVideo), lesson(bId, 420, false, bVideo) });
    LuStudentAttendClassWidget* page = fixture.attendPage();
    QCOMPARE(page->shownLessonId(), aId);
    page->nextPageButtonClicked();
    QCOMPARE(page->shownLessonId(), bId);

    // B is not paid yet: its question is confirmed, and marking it paid sends the whole stored
    // schedule (the ended lesson included) round again.
    LuMessageBoxDriver::pressWhenShown(QStringLiteral("confirmButton"), {}, 10000);
    if (preview) {
        emit page->preapreClassButtonClicked();
        QTRY_COMPARE_WITH_TIMEOUT(fixture.currentPage(), 3, 10000);
        const QList<RecordedRequest> starts = fixture.service().requestsTo(kPrepareStartPath);
        QCOMPARE(starts.size(), 1);
        QCOMPARE(
            QJsonDocument::fromJson(starts.first().body).object().value(QStringLiteral("classSchId")).toInt(), bId);
        // The video's address is checked as well as the id, since a mix-up could send B's id and
        // still play A's file.
        QVERIFY(luPlayerCalls().contains(QStringLiteral("player_open(%1)").arg(bVideo)));
        LuPreparePlayerWidget* player = fixture.playerPage();
        QTRY_VERIFY_WITH_TIMEOUT(player->isEndPanelVisible(), 15000);
        QTRY_COMPARE_WITH_TIMEOUT(fixture.service().requestsTo(kPrepareEndPath).size(), 1, 10000);
        // "完成预习": its end request, the award notice, and straight on into B.
        LuMessageBoxDriver::pressWhenShown(QStringLiteral("wideButton"), {}, 10000);
        player->findChild<QPushButton*>(QStringLiteral("finishButton"))->click();
        QTRY_COMPARE_WITH_TIMEOUT(fixture.currentPage(), 1, 10000);
        // Covers both end requests, the one at the video's end and the one from the button.
        for (const RecordedRequest& end : fixture.service().requestsTo(kPrepareEndPath))
            QCOMPARE(QJsonDocument::fromJson(end.body).object().value(QStringLiteral("classSchId")).toInt(), bId);
    } else {
        emit page->enterClassButtonClicked();
    }

    QTRY_COMPARE_WITH_TIMEOUT(reports().size(), 1, 10000);
    const QList<RecordedRequest> payChecks = fixture.service().requestsTo(kIsPayPath);
    // Marking B as paid sends the schedule round again, and that must not start a second entry.
    QCOMPARE(payChecks.size(), 1);
    QVERIFY(payChecks.first().query.contains(QStringLiteral("id=%1").arg(bId)));
    const QList<RecordedRequest> enters = fixture.service().requestsTo(kEnterPath);
    QCOMPARE(enters.size(), 1);
    QCOMPARE(QJsonDocument::fromJson(enters.first().body).object().value(QStringLiteral("classSchId")).toInt(), bId);
    QCOMPARE(reports().first().value(QStringLiteral("classSchId")).toInt(), bId);
    // The classroom login goes to B's room; the page still shows B, which is the current lesson.
    QTRY_COMPARE_WITH_TIMEOUT(classroomLogins(bId), 1, 10000);
    QCOMPARE(classroomLogins(aId), 0);
    QCOMPARE(page->shownLessonId(), bId);
    QCOMPARE(LuStudentDataManager::instance()->currentCourseBriefInfo().id, bId);
    LuMainWindow::instance()->hideWait();
}

QTEST_MAIN(TestClassEntry)
#include "tst_classentry.moc"
