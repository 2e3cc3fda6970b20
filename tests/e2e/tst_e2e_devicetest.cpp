// The device test with the real program under X against the local service and the test script's
// PulseAudio server, driven from outside (clicks and keys through xdotool): a machine without a
// camera, a tone into the microphone, the test sound on a second headset; what it did is read from
// the screen, the sinks' monitors, its log and its settings.
#include <QImage>
#include <QProcess>
#include <QtTest>

#include <memory>

#include "localservice.h"
#include "programdriver.h"
#include "signinroutes.h"
#include "studentroutes.h"
#include "support/testaudio.h"
#include "updateroutes.h"

using lutest::LocalService;
using lutest::SigninRoutes;
using lutest::StudentRoutes;

namespace {

const QString s_phone = QStringLiteral("13800138000");
const QString s_headsetSink = QStringLiteral("lu_e2e_headset");
const QString s_headsetName = QStringLiteral("Second_headset");
// The tone played into the microphone, and the test sound's (sounds/Lu_DT.wav).
constexpr double s_voiceHz = 440;
constexpr double s_testSoundHz = 700;

// Points on a 1920 x 1080 screen at scale 1.0; the page area starts below the 20-pixel title bar,
// the area right of the 255-pixel navigation bar at x 575.
// The attend-class page's device-test warning bar at (60, 530 - 436), 943 x 80: "前往检查" is its
// 40-pixel right button, 50 from its right end.
const QPoint s_goCheckButton(575 + 60 + 943 - 50 + 20, 20 + 94 + 40);
// The device-test page puts the wizard at (106, 530 - 287), 853 x 664, at its own scale 1.0.
const QPoint s_wizard(575 + 106, 20 + 243);
// The start and report pages' button (247, 533, 361 x 122); the device pages' answers "看不到"
// (113, 533) and "看得到"/"听得到" (487, 533), 255 x 122; their device list (186, 448, 480 x 70).
const QPoint s_wideButton = s_wizard + QPoint(247 + 180, 533 + 61);
const QPoint s_failedAnswer = s_wizard + QPoint(113 + 127, 533 + 61);
const QPoint s_successAnswer = s_wizard + QPoint(487 + 127, 533 + 61);
const QPoint s_deviceList = s_wizard + QPoint(186 + 240, 448 + 35);
// The microphone's level meter (216, 130, 420 x 109); its middle row crosses every bar.
const QRect s_meter(s_wizard + QPoint(216, 130), QSize(420, 109));
// The report's result pictures, 136 x 136 at y 271: camera at x 122, microphone 361, speaker 596.
const QPoint s_cameraResult = s_wizard + QPoint(122 + 68, 271 + 68 - 30);
const QPoint s_microphoneResult = s_wizard + QPoint(361 + 68, 271 + 68 - 30);
const QPoint s_speakerResult = s_wizard + QPoint(596 + 68, 271 + 68 - 30);
// Message box: the one button of a message (116, 240), 351 x 97.
const QPoint s_messageButton(116 + 175, 240 + 48);
// The pictures' colours: the level meter's bars, the pass and the fail circles.
const QColor s_meterBar(0x20, 0xc8, 0xf2);
const QColor s_passColour(0x5f, 0xd0, 0x68);
const QColor s_failColour(0xef, 0x93, 0x94);

bool near(const QColor& a, const QColor& b, int tolerance = 12)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance
        && qAbs(a.blue() - b.blue()) <= tolerance;
}

// How many pixels of the meter's middle row show a bar: a strip of 32 pixels at the lowest level,
// up to the whole picture at the highest.
int meterWidth(const QImage& screen)
{
    int width = 0;
    const int y = s_meter.center().y();
    for (int x = s_meter.left(); x <= s_meter.right(); ++x)
        width += near(screen.pixelColor(x, y), s_meterBar) ? 1 : 0;
    return width;
}

} // namespace

class TestEndToEndDeviceTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void deviceTestFromTheAttendClassPage();

private:
    // Waits until the program's debug log holds the text.
    bool waitForLog(const QString& text, int timeoutMs);

    std::unique_ptr<LocalService> m_service;
    std::unique_ptr<SigninRoutes> m_signins;
    std::unique_ptr<lutest::UpdateRoutes> m_updates;
    std::unique_ptr<ProgramDriver> m_driver;
    std::unique_ptr<LuPulseModule> m_headset;
};

void TestEndToEndDeviceTest::initTestCase()
{
    for (const char* tool : { "xdotool", "import" }) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            QSKIP("xdotool and ImageMagick are needed");
    }
    if (!LuTestAudio::available())
        QSKIP("needs the test script's PulseAudio server");
    QVERIFY(!qEnvironmentVariableIsEmpty("DISPLAY"));
}

void TestEndToEndDeviceTest::init()
{
    ProgramDriver::resetProfile();
    m_headset = std::make_unique<LuPulseModule>(
        QStringLiteral("module-null-sink"), LuPulseModule::sinkArguments(s_headsetSink, s_headsetName));
    QVERIFY(m_headset->loaded());
    m_service = std::make_unique<LocalService>();
    StudentRoutes::install(*m_service);
    m_signins = std::make_unique<SigninRoutes>(*m_service);
    m_updates = std::make_unique<lutest::UpdateRoutes>(*m_service);
    QVERIFY(m_service->start());
    m_driver = std::make_unique<ProgramDriver>();
    m_driver->setServerApi(m_service->baseUrl());
    // A machine without a camera: no test-pattern camera either.
    m_driver->setEnvironment(QStringLiteral("LU_RTC_TEST_CAMERA"), QStringLiteral("0"));
}

void TestEndToEndDeviceTest::cleanup()
{
    if (QTest::currentTestFailed() && m_driver)
        m_driver->reportFailure();
    m_driver.reset();
    if (m_service)
        m_service->stop();
    m_updates.reset();
    m_signins.reset();
    m_service.reset();
    m_headset.reset();
}

bool TestEndToEndDeviceTest::waitForLog(const QString& text, int timeoutMs)
{
    return m_driver->waitUntil([&] { return ProgramDriver::debugLog().contains(text); }, timeoutMs);
}

void TestEndToEndDeviceTest::deviceTestFromTheAttendClassPage()
{
    QVERIFY(m_driver->start());
    QVERIFY(m_driver->waitForWindow(ProgramDriver::s_mainWindowSize, 30000));
    QVERIFY(ProgramDriver::typeSignIn(s_phone, QString::fromLatin1(SigninRoutes::s_sampleCode)));
    QVERIFY(m_driver->waitUntil(
        [this] { return !m_service->requestsTo(QStringLiteral("/qm-client/opt-detail")).isEmpty(); }, 15000));

    // A fresh profile has no passed test: the attend-class page offers "前往检查", which opens the
    // personal centre's device test at its start page.
    QTest::qWait(1000);
    ProgramDriver::screenshot(QStringLiteral("devicetest-attend-class"));
    QVERIFY(ProgramDriver::click(s_goCheckButton));
    QTest::qWait(800);
    ProgramDriver::screenshot(QStringLiteral("devicetest-start"));

    // "开始检测": no camera, so the camera step says so at once; after "确认" only "看不到" answers.
    QVERIFY(ProgramDriver::click(s_wideButton));
    const std::optional<MappedWindow> noCamera = m_driver->waitForWindow(ProgramDriver::s_messageBoxSize);
    QVERIFY(noCamera);
    ProgramDriver::screenshot(QStringLiteral("devicetest-no-camera"));
    QVERIFY(ProgramDriver::click(noCamera->geometry.topLeft() + s_messageButton));
    QVERIFY(m_driver->waitForNoWindow(ProgramDriver::s_messageBoxSize));
    QVERIFY(ProgramDriver::click(s_successAnswer)); // disabled: nothing happens
    QTest::qWait(500);
    QVERIFY(ProgramDriver::studentSetting(QStringLiteral("DeviceTest/CameraName")).isEmpty());
    QVERIFY(ProgramDriver::click(s_failedAnswer));
    QTRY_COMPARE_WITH_TIMEOUT(
        ProgramDriver::studentSetting(QStringLiteral("DeviceTest/CameraName")), QStringLiteral("NULL"), 5000);

    // The microphone step: silence leaves the meter's bottom strip; a voice raises it.
    QTest::qWait(1000);
    const int silentWidth = meterWidth(ProgramDriver::screenshot(QStringLiteral("devicetest-microphone-silent")));
    QVERIFY2(silentWidth > 0 && silentWidth <= 32, qPrintable(QString::number(silentWidth)));
    QObject players;
    QVERIFY(LuTestAudio::play(
        LuTestAudio::sineTone(s_voiceHz, 6000, 16000, 0.7), 16000, LuTestAudio::microphoneSink(), &players));
    int loudWidth = 0;
    QVERIFY(m_driver->waitUntil(
        [&] {
            loudWidth = meterWidth(ProgramDriver::screenshot(QStringLiteral("devicetest-microphone-voice")));
            return loudWidth > 100;
        },
        5000));
    QVERIFY(ProgramDriver::click(s_successAnswer));
    QTRY_COMPARE_WITH_TIMEOUT(ProgramDriver::studentSetting(QStringLiteral("DeviceTest/MicrophoneName")),
        LuTestAudio::microphoneSource(), 5000);

    // The speaker step plays the test sound on the default speaker; the second headset, chosen in
    // the list, then hears it and the speaker no longer does.
    LuMonitorRecorder speaker;
    QVERIFY(speaker.start(LuTestAudio::speakerSink()));
    QVERIFY(speaker.waitForTone(s_testSoundHz, 8000));
    LuMonitorRecorder headset;
    QVERIFY(headset.start(s_headsetSink));
    QVERIFY(ProgramDriver::click(s_deviceList));
    QTest::qWait(500);
    ProgramDriver::screenshot(QStringLiteral("devicetest-speaker-list"));
    // The list: the default speaker, the microphone feed, the headset plugged in last.
    QVERIFY(ProgramDriver::key(QStringLiteral("Down")));
    QVERIFY(ProgramDriver::key(QStringLiteral("Down")));
    QVERIFY(ProgramDriver::key(QStringLiteral("Return")));
    QVERIFY(headset.waitForTone(s_testSoundHz, 8000));
    speaker.clear();
    QVERIFY(!speaker.heardToneWithin(s_testSoundHz, 2500));
    QVERIFY(ProgramDriver::click(s_successAnswer));
    QTRY_COMPARE_WITH_TIMEOUT(
        ProgramDriver::studentSetting(QStringLiteral("DeviceTest/SpeakerName")), s_headsetSink, 5000);
    // The answer ends the sound.
    QTest::qWait(500);
    headset.clear();
    QVERIFY(!headset.heardToneWithin(s_testSoundHz, 2500));

    // The report: the camera failed, the two others passed: "设备检测失败！".
    const QImage report = ProgramDriver::screenshot(QStringLiteral("devicetest-report"));
    QVERIFY(near(report.pixelColor(s_cameraResult), s_failColour));
    QVERIFY(near(report.pixelColor(s_microphoneResult), s_passColour));
    QVERIFY(near(report.pixelColor(s_speakerResult), s_passColour));
    QVERIFY(ProgramDriver::studentSetting(QStringLiteral("DeviceTest/isSuccess")).isEmpty());
    QVERIFY(ProgramDriver::click(s_wideButton));
    QVERIFY(waitForLog(QStringLiteral("DeviceReportTest Rusult: false"), 5000));
    QVERIFY(waitForLog(QStringLiteral("DeviceTest Rusult: false"), 5000));
    QTRY_COMPARE_WITH_TIMEOUT(
        ProgramDriver::studentSetting(QStringLiteral("DeviceTest/isSuccess")), QStringLiteral("false"), 5000);

    // Every device saved by its id, not by what the list showed.
    QCOMPARE(ProgramDriver::studentSetting(QStringLiteral("DeviceTest/CameraName")), QStringLiteral("NULL"));
    QCOMPARE(
        ProgramDriver::studentSetting(QStringLiteral("DeviceTest/MicrophoneName")), LuTestAudio::microphoneSource());
    QCOMPARE(ProgramDriver::studentSetting(QStringLiteral("DeviceTest/SpeakerName")), s_headsetSink);
    QTest::qWait(500);
    ProgramDriver::screenshot(QStringLiteral("devicetest-done"));
}

QTEST_MAIN(TestEndToEndDeviceTest)
#include "tst_e2e_devicetest.moc"
