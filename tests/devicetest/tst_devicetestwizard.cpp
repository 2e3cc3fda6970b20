/*
 * Walks the device test in a real main window with simulated clicks and emitted signals, then
 * checks pages, stored settings, recorded sound and the testing flag. The window, the wizard and
 * the local service are built once in initTestCase and shared, so settings and page state carry
 * over from one test to the next. A test enters through openDeviceTest, moves on with walkTo or
 * answer, and leaves by the report's button, by pressBack or by a sign-out. cleanup ends a run
 * that is still open, so that the next test can begin at the start page.
 */
#include <QComboBox>
#include <QLabel>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QtTest>

#include "app/lumainwindow.h"
#include "app/lustudentcentralwidget.h"
#include "engine/agoraobject.h"
#include "devicetest/lucameratestwidget.h"
#include "devicetest/ludevicetestreportwidget.h"
#include "devicetest/ludeviceteststartwdiget.h"
#include "devicetest/ludevicetestwidget.h"
#include "devicetest/lumicphonetestwidget.h"
#include "devicetest/luspeakertestwidget.h"
#include "core/globalsignal.h"
#include "core/lustudentsettings.h"
#include "core/threadmanager.h"
#include "devicetesthelpers.h"
#include "frame/lustudentleftwidget.h"
#include "frame/lustudentwidget.h"
#include "frame/luuseractionbutton.h"
#include "localservice.h"
#include "mine/lustudentminedevicetestwidget.h"
#include "mine/lustudentminewidget.h"
#include "model/lustudentdatamanager.h"
#include "platform/rtc/lurtcdevicewatcher.h"
#include "platform/rtc/lurtcengine.h"
#include "platform/rtc/lurtcvideo.h"
#include "service/lustudenthttpgetuserinformation.h"
#include "signinroutes.h"
#include "studentroutes.h"
#include "support/messageboxdriver.h"
#include "support/testaudio.h"
#include "widgets/luchartletbutton.h"
#include "widgets/luntitlewidget.h"

using devicetest::callCount;

namespace {
// Recordings are searched for this tone twice: first to prove that it plays, later to prove that
// it has stopped.
constexpr double s_testSoundHz = 700;

// The order is the wizard's own and must stay so: walkTo stops along it, and backAsksOnEveryStep
// compares steps with >= to tell which answers were already given.
enum Step { StartStep, CameraStep, MicrophoneStep, SpeakerStep, ReportStep };

// Searches the page's whole child tree by object name. An unknown name gives null, and the callers
// use the result at once, so the names must match those set on the pages.
LuChartletButton* button(QWidget* page, const char* name)
{
    return page->findChild<LuChartletButton*>(QLatin1String(name));
}

// The colour a page paints at a design point.
QColor paintedColour(QWidget* page, const QPoint& design)
{
    const QImage picture = page->grab().toImage();
    // Design points refer to a page of 853 by 664 and are scaled to its real size: on a page 1706
    // wide, design x 190 becomes pixel 380.
    return picture.pixelColor(int(design.x() * page->width() / 853.0), int(design.y() * page->height() / 664.0));
}

// The two icon checks cannot both hold, since one wants red below 140 and the other above 200.
// White passes neither, so a missing icon fails in both cases.
bool isPassIcon(const QColor& colour)
{
    return colour.green() > 180 && colour.red() < 140;
}

bool isErrorIcon(const QColor& colour)
{
    return colour.red() > 200 && colour.green() < 170;
}

// Whether the newest milliseconds of a recording (there must be that much) hold no trace of the tone.
bool quietTail(const LuMonitorRecorder& recorder, double hz, int milliseconds)
{
    const QByteArray samples = recorder.samples();
    // Two bytes for each sample. At a rate of 44100, for example, 1500 ms are 66150 samples or
    // 132300 bytes.
    const int bytes = milliseconds * LuMonitorRecorder::s_sampleRate / 1000 * 2;
    // A recording that is too short counts as not quiet, so missing samples cannot pass for
    // silence.
    return samples.size() >= bytes
        && !LuTestAudio::containsTone(samples.right(bytes), LuMonitorRecorder::s_sampleRate, hz);
}
} // namespace

// The device test as the student meets it: from the personal centre through the wizard's pages to
// the report, leaving half-way, the navigation bar while a test runs, and a forced sign-out during
// the speaker step. Engine stand-in with the test script's PulseAudio devices and the test-pattern
// camera.
class TestDeviceTestWizard : public QObject {
    Q_OBJECT

private:
    lutest::LocalService m_service;
    // Created in initTestCase and deleted by hand in cleanupTestCase; forcedSignOutEndsTheTest
    // uses it to switch the service's answers to token errors.
    lutest::SigninRoutes* m_signin = nullptr;
    LuMainWindow* m_window = nullptr;
    // This and the pointers below are looked up once in initTestCase and are not deleted here;
    // they must not be used after the main window is gone.
    LuStudentCentralWidget* m_central = nullptr;
    LuStudentWidget* m_frame = nullptr;
    LuStudentMineWidget* m_mine = nullptr;
    LuStudentMineDeviceTestWidget* m_host = nullptr;
    LuDeviceTestWidget* m_wizard = nullptr;

    LuRtcEngine* engine() { return AgoraObject::Instance()->GetRtcEngine(); }

    // Goes the student's way, first to the personal centre and then to its device test entry. A
    // failed check leaves only this helper: the test is marked as failed, but its caller carries
    // on.
    void openDeviceTest()
    {
        emit GlobalSignal::instance()->userActionButtonClick(LuUserActionMine);
        emit GlobalSignal::instance()->mineMenuButtonClick(LuMineDeviceTestPage);
        QCOMPARE(m_mine->stack()->currentWidget(), m_host);
        QVERIFY(m_host->isVisible());
        QCOMPARE(m_wizard->currentPage(), m_wizard->startPage());
        QVERIFY(LuStudentDataManager::instance()->isDeviceTesting());
    }

    // Walks the wizard from its start page to the step; every device answered with success.
    void walkTo(Step step)
    {
        // Expects the wizard on its start page and leaves it on the wanted step with that step
        // unanswered. For SpeakerStep it presses start, answers camera and microphone, and stops
        // on the speaker page.
        if (step == StartStep)
            return;
        QTest::mouseClick(m_wizard->startPage()->startButton(), Qt::LeftButton);
        QCOMPARE(m_wizard->currentPage(), m_wizard->cameraPage());
        if (step == CameraStep)
            return;
        answer(m_wizard->cameraPage(), true);
        QCOMPARE(m_wizard->currentPage(), m_wizard->microphonePage());
        if (step == MicrophoneStep)
            return;
        answer(m_wizard->microphonePage(), true);
        QCOMPARE(m_wizard->currentPage(), m_wizard->speakerPage());
        if (step == SpeakerStep)
            return;
        answer(m_wizard->speakerPage(), true);
        QCOMPARE(m_wizard->currentPage(), m_wizard->reportPage());
    }

    void answer(QWidget* page, bool success)
    {
        LuChartletButton* pressed = button(page, success ? "successButton" : "failedButton");
        // The button may become usable only after a while, and a click on a disabled button has no
        // effect, so the click waits for it.
        QTRY_VERIFY(pressed->isEnabled());
        QTest::mouseClick(pressed, Qt::LeftButton);
    }

    void pressBack(const QString& answerButton, LuMessageBoxView* seen = nullptr)
    {
        // The press is arranged before the signal is sent, because callers check its outcome as
        // soon as this helper returns. The box's texts are copied out only when the caller passes
        // somewhere to put them.
        LuMessageBoxDriver::pressWhenShown(answerButton, [seen](LuMessageBox* box) {
            if (seen)
                *seen = LuMessageBoxDriver::read(box);
        });
        auto* titleBar = m_host->findChild<LuNTitleWidget*>(QStringLiteral("titleBar"));
        emit titleBar->sigLeftButtonClick();
    }

    QString statusText()
    {
        auto* status = m_wizard->reportPage()->findChild<QLabel*>(QStringLiteral("statusLabel"));
        // Repaints at once instead of waiting for the event loop, so the text is read from a page
        // that has been painted.
        m_wizard->reportPage()->repaint();
        return status->text();
    }

    // Values no run would store, so a test can tell a key left alone from one written anew. The
    // overall result starts as true, which makes a failed run visible when it overwrites it.
    void storeEarlierRun()
    {
        LuStudentSettings::setCameraName(QStringLiteral("old-camera"));
        LuStudentSettings::setMicrophoneName(QStringLiteral("old-microphone"));
        LuStudentSettings::setSpeakerName(QStringLiteral("old-speaker"));
        LuStudentSettings::setDeviceTestSuccess(true);
    }

private slots:
    void initTestCase()
    {
        // A skip in initTestCase skips all tests of the class; the speaker checks cannot work
        // without sound.
        if (!LuTestAudio::available())
            QSKIP("no sound server");
        lutest::StudentRoutes::install(m_service);
        m_signin = new lutest::SigninRoutes(m_service);
        QVERIFY(m_service.start());
        devicetest::setServerApi(m_service.baseUrl());
        // Set before the window is built, so that anything reading it during construction already
        // finds it.
        qputenv("LU_RTC_TEST_CAMERA", "1");

        m_window = LuMainWindow::instance();
        m_central = new LuStudentCentralWidget(m_window);
        m_window->setCentralWidget(m_central);
        // The cast gives null if the page is of another type, and everything below hangs on this
        // pointer.
        m_frame = qobject_cast<LuStudentWidget*>(m_central->page(LuStudentCentralWidget::StudentPage));
        QVERIFY(m_frame);
        m_mine = m_frame->minePage();
        m_host = m_mine->deviceTestWidget();
        m_wizard = m_host->deviceTestWidget();
        m_window->showOnWorkArea();
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
    }

    void cleanupTestCase()
    {
        // The widgets go first, while the threads and the engine still exist. The sign-in routes
        // go last, after the service they were given has stopped.
        LuMainWindow::deleteInstance();
        ThreadManager::releaseThreads();
        AgoraObject::destroyInstance();
        m_service.stop();
        delete m_signin;
    }

    void init()
    {
        // Needed because earlier tests end elsewhere: the forced sign-out leaves the sign-in page
        // showing, and others leave the personal centre open.
        m_window->setCurrentPage(LuStudentCentralWidget::StudentPage);
        m_frame->setCurrentArea(LuUserActionAttendClass);
    }

    void cleanup()
    {
        // Only a run still open, for instance after a check failed half-way, brings up the
        // question that pressBack answers.
        if (LuStudentDataManager::instance()->isDeviceTesting())
            pressBack(QStringLiteral("confirmButton"));
        QVERIFY(!LuStudentDataManager::instance()->isDeviceTesting());
        // Keeps the call counts of one test out of the next.
        LuRtcEngine::clearCalls();
    }

    // Each failing row fails a single device, so a result shown or stored for the wrong device is
    // noticed.
    void fullRun_data()
    {
        QTest::addColumn<bool>("camera");
        QTest::addColumn<bool>("microphone");
        QTest::addColumn<bool>("speaker");
        QTest::newRow("all seen and heard") << true << true << true;
        QTest::newRow("camera not seen") << false << true << true;
        QTest::newRow("microphone not seen") << true << false << true;
        QTest::newRow("speaker not heard") << true << true << false;
    }
    void fullRun()
    {
        QFETCH(bool, camera);
        QFETCH(bool, microphone);
        QFETCH(bool, speaker);
        storeEarlierRun();
        openDeviceTest();
        QTest::mouseClick(m_wizard->startPage()->startButton(), Qt::LeftButton);
        answer(m_wizard->cameraPage(), camera);
        // Picks the microphone by name, since the stored name is later compared with the source of
        // the test audio.
        m_wizard->microphonePage()->findChild<QComboBox*>()->setCurrentIndex(devicetest::indexOfName(
            m_wizard->microphonePage()->findChild<QComboBox*>(), QStringLiteral("LuMicrophone")));
        answer(m_wizard->microphonePage(), microphone);
        // Taken while the speaker page is still testing, because leaving the wizard can empty its
        // device list.
        const QString speakerId = m_wizard->speakerPage()->currentDeviceId();
        answer(m_wizard->speakerPage(), speaker);

        LuDeviceTestReportWidget* report = m_wizard->reportPage();
        QCOMPARE(m_wizard->currentPage(), report);
        const bool all = camera && microphone && speaker;
        QCOMPARE(statusText(), all ? QStringLiteral("所有设备均为正常状态！") : QStringLiteral("设备检测失败！"));
        const bool results[] = { camera, microphone, speaker };
        // Horizontal positions of the three result pictures; with the offsets below, the points
        // looked at are (190, 301), (429, 301) and (664, 301).
        const int columns[] = { 122, 361, 596 };
        for (int i = 0; i < 3; ++i) {
            // Inside the result picture's disc, above its check mark or cross.
            const QColor shown = paintedColour(report, QPoint(columns[i] + 68, 271 + 30));
            QVERIFY2(results[i] ? isPassIcon(shown) : isErrorIcon(shown), qPrintable(shown.name()));
        }
        // Nothing but the three device keys is written before the report's button.
        QVERIFY(LuStudentSettings::deviceTestSuccess());

        QSignalSpy complete(m_wizard, &LuDeviceTestWidget::sigDeviceTestComplete);
        QTest::mouseClick(button(report, "completeButton"), Qt::LeftButton);
        QCOMPARE(complete.count(), 1);
        QCOMPARE(LuStudentSettings::deviceTestSuccess(), all);
        // A device that failed is stored as the text "NULL", which also replaces the name left by
        // the earlier run.
        QCOMPARE(LuStudentSettings::cameraName(), camera ? LuRtcDeviceWatcher::testCameraId() : QStringLiteral("NULL"));
        QCOMPARE(
            LuStudentSettings::microphoneName(), microphone ? LuTestAudio::microphoneSource() : QStringLiteral("NULL"));
        QCOMPARE(LuStudentSettings::speakerName(), speaker ? speakerId : QStringLiteral("NULL"));
        QVERIFY(!speakerId.isEmpty());
        // Straight back to the menu, the test over.
        QVERIFY(!LuStudentDataManager::instance()->isDeviceTesting());
        QVERIFY(m_mine->stack()->currentWidget() != m_host);
        QVERIFY(!m_wizard->speakerPage()->isTesting());
    }

    // The report shows the answers of its own run only; a new run starts at the start page.
    void secondRunStartsAfresh()
    {
        // Fails every device first and passes every one afterwards, so a single answer left over
        // from the first run would turn the second report into a failure.
        openDeviceTest();
        walkTo(CameraStep);
        answer(m_wizard->cameraPage(), false);
        answer(m_wizard->microphonePage(), false);
        answer(m_wizard->speakerPage(), false);
        QCOMPARE(statusText(), QStringLiteral("设备检测失败！"));
        QTest::mouseClick(button(m_wizard->reportPage(), "completeButton"), Qt::LeftButton);
        QVERIFY(!LuStudentSettings::deviceTestSuccess());

        openDeviceTest();
        walkTo(ReportStep);
        QCOMPARE(statusText(), QStringLiteral("所有设备均为正常状态！"));
        QTest::mouseClick(button(m_wizard->reportPage(), "completeButton"), Qt::LeftButton);
        QVERIFY(LuStudentSettings::deviceTestSuccess());
    }

    void backAsksOnEveryStep_data()
    {
        QTest::addColumn<int>("step");
        QTest::newRow("start") << int(StartStep);
        QTest::newRow("camera") << int(CameraStep);
        QTest::newRow("microphone") << int(MicrophoneStep);
        QTest::newRow("speaker") << int(SpeakerStep);
        QTest::newRow("report") << int(ReportStep);
    }
    void backAsksOnEveryStep()
    {
        QFETCH(int, step);
        storeEarlierRun();
        openDeviceTest();
        walkTo(Step(step));
        QWidget* page = m_wizard->currentPage();

        // "取消" changes nothing.
        LuMessageBoxView seen;
        pressBack(QStringLiteral("cancelButton"), &seen);
        QCOMPARE(seen.text, QStringLiteral("设备检测尚未完成，是否确定退出？"));
        QCOMPARE(seen.confirmCaption, QStringLiteral("确认"));
        QCOMPARE(seen.cancelCaption, QStringLiteral("取消"));
        QCOMPARE(m_mine->stack()->currentWidget(), m_host);
        QCOMPARE(m_wizard->currentPage(), page);
        QVERIFY(LuStudentDataManager::instance()->isDeviceTesting());

        // Declared outside the branch because the same recording goes on after the test has been
        // left.
        LuMonitorRecorder speaker;
        if (step == SpeakerStep) {
            QVERIFY(m_wizard->speakerPage()->isTesting());
            QVERIFY(speaker.start(m_wizard->speakerPage()->currentDeviceId()));
            // The tone must be heard first, otherwise the silence checked later would prove
            // nothing.
            QVERIFY(speaker.waitForTone(s_testSoundHz, 8000));
        }

        // "确认" returns to the menu with the test over.
        pressBack(QStringLiteral("confirmButton"));
        QVERIFY(!LuStudentDataManager::instance()->isDeviceTesting());
        QVERIFY(m_mine->stack()->currentWidget() != m_host);
        QVERIFY(!m_host->isVisible());
        QVERIFY(!engine()->video()->previewing());
        QVERIFY(!AgoraObject::Instance()->IsVideoEnabled());
        QVERIFY(!m_wizard->cameraPage()->isTesting());
        QVERIFY(!m_wizard->microphonePage()->isTesting());
        QVERIFY(!m_wizard->speakerPage()->isTesting());
        if (step == MicrophoneStep)
            QVERIFY(callCount(QStringLiteral("stopRecordingDeviceTest")) >= 1);
        if (step == SpeakerStep) {
            QCOMPARE(m_wizard->speakerPage()->findChild<QComboBox*>()->count(), 0);
            speaker.clear();
            // Waits for four seconds of new sound but judges only the last 1.5, so sound still in
            // the buffers has about 2.5 seconds to run out.
            QTRY_VERIFY_WITH_TIMEOUT(speaker.samples().size() >= 4 * LuMonitorRecorder::s_sampleRate * 2, 10000);
            QVERIFY(quietTail(speaker, s_testSoundHz, 1500));
        }
        // Answers given before leaving are kept; the others and the overall result are the earlier run's.
        QCOMPARE(LuStudentSettings::cameraName(),
            step >= MicrophoneStep ? LuRtcDeviceWatcher::testCameraId() : QStringLiteral("old-camera"));
        // Leaving on the microphone page, for example, keeps the new camera but the old microphone
        // and speaker, as the current step has no answer yet.
        QCOMPARE(LuStudentSettings::microphoneName(),
            step >= SpeakerStep ? m_wizard->microphonePage()->currentDeviceId() : QStringLiteral("old-microphone"));
        QCOMPARE(LuStudentSettings::speakerName(),
            step >= ReportStep ? m_wizard->speakerPage()->currentDeviceId() : QStringLiteral("old-speaker"));
        QVERIFY(LuStudentSettings::deviceTestSuccess());
    }

    // While the test runs the navigation bar keeps the student on it; afterwards it does not.
    void navigationBarWaitsForTheTest()
    {
        openDeviceTest();
        walkTo(CameraStep);
        LuStudentLeftWidget* bar = m_frame->leftWidget();
        LuMessageBoxView seen;
        LuMessageBoxDriver::pressWhenShown(
            QStringLiteral("wideButton"), [&seen](LuMessageBox* box) { seen = LuMessageBoxDriver::read(box); });
        QTest::mouseClick(bar->findButton(LuUserActionAttendClass), Qt::LeftButton);
        QCOMPARE(seen.text, QStringLiteral("设备检测未完成"));
        QCOMPARE(seen.wideCaption, QStringLiteral("继续检测"));
        QCOMPARE(m_frame->areaStack()->currentWidget(), m_mine);
        QCOMPARE(m_wizard->currentPage(), m_wizard->cameraPage());

        // The refused click has not harmed the run: it can still be answered to the end, after
        // which the same click gets through.
        answer(m_wizard->cameraPage(), true);
        answer(m_wizard->microphonePage(), true);
        answer(m_wizard->speakerPage(), true);
        QTest::mouseClick(button(m_wizard->reportPage(), "completeButton"), Qt::LeftButton);
        QVERIFY(!LuMessageBoxDriver::openBox());
        QTest::mouseClick(bar->findButton(LuUserActionAttendClass), Qt::LeftButton);
        QVERIFY(m_frame->areaStack()->currentWidget() != m_mine);
    }

    // The account signed in elsewhere (102) while the test sound plays: the sign-in page comes, the
    // sound stops, and the navigation bar is free again for the next student.
    void forcedSignOutEndsTheTest()
    {
        LuStudentSettings::setUserId(lutest::StudentRoutes::s_sampleStudentId);
        LuStudentSettings::setAccessToken(lutest::LocalService::sampleToken());
        openDeviceTest();
        walkTo(SpeakerStep);
        LuMonitorRecorder speaker;
        QVERIFY(speaker.start(m_wizard->speakerPage()->currentDeviceId()));
        QVERIFY(speaker.waitForTone(s_testSoundHz, 8000));

        // Switched on only after the walk, so that opening and walking the wizard meet normal
        // answers.
        m_signin->setAnswerAllWithTokenError(true);
        auto* request = new LuStudentHttpGetUserInformation;
        request->moveToThread(ThreadManager::httpThread());
        // Arranged before the request starts, as the box appears whenever the answer arrives,
        // while the next line keeps the event loop running.
        LuMessageBoxDriver::pressWhenShown(QStringLiteral("wideButton"));
        request->startRequest();
        QTRY_COMPARE(m_central->currentPage(), int(LuStudentCentralWidget::LoginPage));
        // Switched back so that later requests are answered normally again.
        m_signin->setAnswerAllWithTokenError(false);

        QVERIFY(!LuStudentDataManager::instance()->isDeviceTesting());
        QVERIFY(!m_wizard->speakerPage()->isTesting());
        speaker.clear();
        QTRY_VERIFY_WITH_TIMEOUT(speaker.samples().size() >= 4 * LuMonitorRecorder::s_sampleRate * 2, 10000);
        QVERIFY(quietTail(speaker, s_testSoundHz, 1500));
    }
};

// Supplies main. The class with Q_OBJECT is defined in this source file, so its moc output has to
// be included after it.
QTEST_MAIN(TestDeviceTestWizard)
#include "tst_devicetestwizard.moc"
