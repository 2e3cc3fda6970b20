/*
 * Runs the process-wide AgoraObject and its device managers on a scriptable LuRtcEngine and judges
 * them by return values, by the engine's text record of its calls and by the events that reach an
 * AgoraEventRecorder. The tests share one wrapper, made in initTestCase() after the server address
 * is written. They shape the engine with setScript() and setScriptedDevices(), so cleanup() undoes
 * both, takes the receiver away and empties the record before the next test.
 * engineStartsOnFirstNeed() destroys the wrapper for each of its rows and leaves an initialised
 * one behind.
 */
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

#include "engine/agoraobject.h"
#include "engine/agoraplayoutdevicemanager.h"
#include "engine/agorarecordingdevicemanager.h"
#include "engine/agoravideodevicemanager.h"
#include "core/luserversettings.h"
#include "platform/rtc/lurtcengine.h"
#include "platform/rtc/lurtcengineeventhandler.h"
#include "platform/rtc/lurtcvideo.h"
#include "support/agoraeventrecorder.h"
#include "support/threadwakeups.h"

namespace {
const QString AppId = QStringLiteral("0123456789abcdef0123456789ABCDEF");

// The relative file name is resolved against the working directory. The settings object writes the
// value out when it is destroyed, so the file is up to date once this returns.
void setServerValue(const QString& key, const QVariant& value)
{
    QSettings settings(QStringLiteral("LuServer.ini"), QSettings::IniFormat);
    settings.setValue(key, value);
}

// The parameters the engine was given, as JSON objects, oldest first.
QList<QJsonObject> parameterCalls()
{
    QList<QJsonObject> list;
    for (const QString& call : LuRtcEngine::calls()) {
        if (!call.startsWith(QLatin1String("setParameters(")))
            continue;
        // A record reads like setParameters({"a":1}) -> 0. The prefix is 14 characters long, so
        // the object starts at 14; here the end is found at 21 and 7 characters are taken.
        // Searching from the back keeps a similar sequence inside a path from cutting the object
        // short. Text that does not parse gives an empty object.
        const int end = call.lastIndexOf(QLatin1String(") -> "));
        list.append(QJsonDocument::fromJson(call.mid(14, end - 14).toUtf8()).object());
    }
    return list;
}

// Compares beginnings, so "setParameters" matches a call with whatever arguments and result.
bool callsContain(const QString& prefix)
{
    const QStringList calls = LuRtcEngine::calls();
    return std::any_of(calls.cbegin(), calls.cend(), [&](const QString& call) { return call.startsWith(prefix); });
}

// The colour the screen shows at the middle of a widget (child windows included).
QColor shownColour(QWidget* widget)
{
    // Read from the screen and not from the widget, because Qt's own rendering of a widget does
    // not hold what others draw into a native child window. Whatever covers the widget is
    // therefore read as well.
    const QPoint centre = widget->mapToGlobal(widget->rect().center());
    const QImage grab = QGuiApplication::primaryScreen()->grabWindow(0, centre.x(), centre.y(), 1, 1).toImage();
    return grab.pixelColor(0, 0);
}

// A channel may differ by up to 39: 200 and 239 match, 200 and 240 do not.
bool near(const QColor& a, const QColor& b)
{
    return qAbs(a.red() - b.red()) < 40 && qAbs(a.green() - b.green()) < 40 && qAbs(a.blue() - b.blue()) < 40;
}
} // namespace

// The engine wrapper and its device managers over the engine stand-in: App IDs, log file, the
// parameters it builds, device lists and selection, hot-plug reports, the tests of microphone and
// camera, the local preview and a join without a channel hub.
class TestAgoraObject : public QObject {
    Q_OBJECT

private:
    // Asked for anew at each use, since engineStartsOnFirstNeed() replaces the engine and a
    // pointer kept from before would dangle.
    LuRtcEngine* engine() { return AgoraObject::Instance()->GetRtcEngine(); }
    // These two also serve as speakers and cameras in deviceManagers(), where just their ids and
    // names matter.
    const LuRtcEngine::Device mic1 { QStringLiteral("mic-1"), QStringLiteral("Desk microphone") };
    const LuRtcEngine::Device mic2 { QStringLiteral("mic-2"), QStringLiteral("Headset microphone") };

private slots:
    void initTestCase()
    {
        // No hub: a closed port on this machine.
        setServerValue(QStringLiteral("ReleaseServerInfo/serverRtc"), QStringLiteral("ws://127.0.0.1:1/rtc"));
        // When this fails, Qt Test runs none of the tests, which need an initialised engine.
        QVERIFY(AgoraObject::Instance(AppId));
    }

    void cleanupTestCase() { AgoraObject::destroyInstance(); }

    void cleanup()
    {
        engine()->setScript({});
        // Type 0 stands for speakers, 1 for microphones and 3 for cameras. std::nullopt ends the
        // scripting of a type, whereas an empty list scripts a machine without such a device.
        for (int type : { 0, 1, 3 })
            engine()->setScriptedDevices(type, std::nullopt);
        AgoraObject::Instance()->SetEventReceiver(nullptr);
        // Last, so that calls recorded by the lines above do not show up in the next test.
        LuRtcEngine::clearCalls();
    }

    // Made without an App ID (as the live controller makes it at start-up), the engine runs
    // nothing: its threads and its watch of the devices start with the initialisation or with the
    // first call that needs them, never with one that only sets or stops something.
    void engineStartsOnFirstNeed_data()
    {
        // "use" picks the case of the switch in the test; row 6 takes the default branch.
        QTest::addColumn<int>("use");
        QTest::addColumn<bool>("starts");
        QTest::newRow("initialisation") << 0 << true;
        QTest::newRow("device list") << 1 << true;
        QTest::newRow("preview") << 2 << true;
        QTest::newRow("network probe") << 3 << true;
        QTest::newRow("log file, video, receiver, volume reports") << 4 << false;
        QTest::newRow("stop preview, leave, stop sound") << 5 << false;
        QTest::newRow("refused initialisation") << 6 << false;
    }
    void engineStartsOnFirstNeed()
    {
        QFETCH(int, use);
        QFETCH(bool, starts);
        // A new engine for each row; the one before goes with its threads, started or not.
        AgoraObject::destroyInstance();
        AgoraObject* wrapper = AgoraObject::Instance();
        // Finds engine threads by a part of their names, for the whole process.
        const auto engineThreads = [] { return LuThreadWakeups::names().filter(QStringLiteral("lu-rtc")); };
        QVERIFY(!engine()->isStarted());
        // The threads of the engine before have ended; the system may take a moment to forget them.
        QTRY_VERIFY2(engineThreads().isEmpty(), qPrintable(engineThreads().join(QLatin1Char(','))));

        QWidget surface;
        QTemporaryDir dir;
        AgoraEventRecorder recorder;
        switch (use) {
        case 0:
            QVERIFY(AgoraObject::Instance(AppId));
            break;
        case 1: {
            AgoraPlayoutDeviceManager speakers;
            // Opening a device manager reads the device list, and that is enough to start the
            // engine.
            QVERIFY(speakers.Create(engine()));
            break;
        }
        case 2:
            QVERIFY(wrapper->LocalVideoPreview(surface.winId(), true));
            // The preview ends before the surface is destroyed with this function. Stopping it
            // does not stop the engine: isStarted() is still expected to be true.
            QVERIFY(wrapper->LocalVideoPreview(0, false));
            break;
        case 3:
            QVERIFY(wrapper->EnableLastmileTest(true));
            QVERIFY(wrapper->EnableLastmileTest(false));
            break;
        case 4:
            QVERIFY(wrapper->SetLogFile(dir.filePath(QStringLiteral("AgoraSDK.log"))));
            QVERIFY(wrapper->EnableVideo(true));
            wrapper->SetEventReceiver(&recorder);
            QCOMPARE(wrapper->EnableAudioVolumeIndication(400, 3), 0);
            break;
        case 5:
            // Stopping a preview and leaving a channel count as successes even when neither was
            // going on.
            QVERIFY(wrapper->LocalVideoPreview(0, false));
            QVERIFY(wrapper->LeaveChannel());
            wrapper->StopSoundFile();
            break;
        default:
            QVERIFY(!AgoraObject::Instance(QStringLiteral("zz")));
            break;
        }
        QCOMPARE(engine()->isStarted(), starts);
        // The engine knows its state at once, but the list of thread names may lag behind, hence
        // the repeated check. contains() wants the full name, unlike the filter above.
        QTRY_COMPARE(engineThreads().contains(QStringLiteral("lu-rtc-audio")), starts);
        // The other tests use an initialised engine.
        QVERIFY(AgoraObject::Instance(AppId));
    }

    // Mode 1 alone leads to index 1. The other modes, including unknown and negative ones, fall
    // back to index 0.
    void selectAppId_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("index");
        QTest::newRow("test") << 0 << 0;
        QTest::newRow("release") << 1 << 1;
        QTest::newRow("grey") << 2 << 0;
        QTest::newRow("unknown") << 7 << 0;
        QTest::newRow("negative") << -1 << 0;
    }
    void selectAppId()
    {
        QFETCH(int, mode);
        QFETCH(int, index);
        LuServerSettings::setServerModel(mode);
        QCOMPARE(AgoraObject::SelectAppId(), LuServerSettings::rtcAppId(index));
        // The mode is shared by the whole process, so the following tests run with mode 1.
        LuServerSettings::setServerModel(1);
    }

    void instanceRefusesBadIds_data()
    {
        QTest::addColumn<QString>("appId");
        QTest::newRow("not hexadecimal") << QStringLiteral("zz");
        // All 200 characters are valid hexadecimal digits, so this one is refused for its length
        // alone.
        QTest::newRow("longer than the engine takes") << QString(200, QLatin1Char('a'));
    }
    void instanceRefusesBadIds()
    {
        QFETCH(QString, appId);
        // A refused id gives null even though a wrapper exists. Asking without an id must still
        // return that wrapper.
        QVERIFY(!AgoraObject::Instance(appId));
        // The wrapper stays, and so does the engine.
        QVERIFY(AgoraObject::Instance());
        QVERIFY(AgoraObject::Instance()->GetRtcEngine());
    }

    void logFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("AgoraSDK.log"));
        // Without a path the call succeeds and passes nothing on to the engine.
        QVERIFY(AgoraObject::Instance()->SetLogFile(QString()));
        QVERIFY(!callsContain(QStringLiteral("setParameters")));

        QVERIFY(AgoraObject::Instance()->SetLogFile(path));
        // Any recorded call would do: it gives the log a line to look for.
        AgoraObject::Instance()->EnableVideo(true);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray log = file.readAll();
        QVERIFY(log.contains("enableVideo() -> 0"));
        QVERIFY(!log.contains(AppId.toLatin1()));
        file.close();

        // A path that does not fit the engine's buffer fails instead of being cut mid-character.
        const QString tooLong = dir.filePath(QString(150, QChar(0x00e9)));
        // Each of the 150 characters takes two bytes in UTF-8, so the name alone needs 300 bytes.
        // The record is emptied because the valid path set above has left a setParameters call in
        // it.
        LuRtcEngine::clearCalls();
        QVERIFY(!AgoraObject::Instance()->SetLogFile(tooLong));
        QVERIFY(!callsContain(QStringLiteral("setParameters")));

        // The log starts afresh past its size limit.
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray(3 * 1024 * 1024, 'x'));
        file.close();
        // The file was filled with 3 MiB behind the engine's back. The next logged call has to
        // notice the size, and its own line must be in the fresh file.
        AgoraObject::Instance()->EnableVideo(false);
        QVERIFY(QFileInfo(path).size() < 4096);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().contains("disableVideo() -> 0"));
        // Sent straight to the engine, because SetLogFile() without a path passes nothing on, as
        // checked above. The log's directory is removed when this test returns.
        engine()->setParameters(QByteArrayLiteral("{\"rtc.log_file\":\"\"}"));
    }

    // Engine parameters are JSON objects built field by field: quotes and backslashes in a path
    // stay part of the path.
    void soundFileParameters()
    {
        QTemporaryDir dir;
        // Quotes and backslashes have to be escaped in JSON. The file is really created, since a
        // missing one is refused further down.
        const QString path = dir.filePath(QStringLiteral("a \"quoted\" \\ name.wav"));
        QVERIFY(QFile::copy(
            QCoreApplication::applicationDirPath() + QStringLiteral("/sounds/Lu_Good_Job_Sound.wav"), path));
        QCOMPARE(AgoraObject::Instance()->PlaySoundFile(5, path, 0, 1.0, 0.0, 100, false), 0);
        const QList<QJsonObject> parameters = parameterCalls();
        QCOMPARE(parameters.size(), 1);
        const QJsonObject playout
            = parameters.first().value(QStringLiteral("che.audio.start_file_as_playout")).toObject();
        // Compared after parsing, so the path must survive the way into JSON and back, however it
        // is escaped.
        QCOMPARE(playout.value(QStringLiteral("filePath")).toString(), path);
        QCOMPARE(playout.value(QStringLiteral("loopback")).toBool(), true);
        QCOMPARE(playout.value(QStringLiteral("replace")).toBool(), false);
        QCOMPARE(playout.value(QStringLiteral("cycle")).toInt(), 1);

        LuRtcEngine::clearCalls();
        // The wrapper itself refuses the over-long path: the result is -2 and the engine is given
        // no parameters.
        QCOMPARE(AgoraObject::Instance()->PlaySoundFile(
                     5, dir.filePath(QString(300, QLatin1Char('s'))), 0, 1.0, 0.0, 100, false),
            -2);
        QVERIFY(!callsContain(QStringLiteral("setParameters")));
        QVERIFY(
            AgoraObject::Instance()->PlaySoundFile(5, dir.filePath(QStringLiteral("missing.wav")), 0, 1, 0, 100, false)
            != 0);
        AgoraObject::Instance()->StopSoundFile();
        // The last call is taken because the attempt with the missing file may have left
        // parameters of its own.
        QVERIFY(parameterCalls().last().value(QStringLiteral("che.audio.stop_file_as_playout")).toBool());
    }

    void rawAudioFormatAndVolumeReports()
    {
        // The capture format is set even when no observer is registered.
        QCOMPARE(AgoraObject::Instance()->RegisterAudioFrameObserver(nullptr), 0);
        // value(0) gives an empty object when no parameters were sent, so the test then fails in a
        // comparison instead of reading past the list.
        const QJsonObject format
            = parameterCalls().value(0).value(QStringLiteral("che.audio.set_capture_raw_audio_format")).toObject();
        QCOMPARE(format.value(QStringLiteral("sampleRate")).toInt(), 16000);
        QCOMPARE(format.value(QStringLiteral("channelCnt")).toInt(), 1);
        QCOMPARE(format.value(QStringLiteral("mode")).toInt(), 0);
        // 320 samples at 16000 a second are 20 ms of sound in each call.
        QCOMPARE(format.value(QStringLiteral("samplesPerCall")).toInt(), 320);
        QVERIFY(callsContain(QStringLiteral("registerAudioFrameObserver(none)")));

        LuRtcEngine::clearCalls();
        QCOMPARE(AgoraObject::Instance()->EnableAudioVolumeIndication(-5, 3), 0);
        const QJsonObject indication
            = parameterCalls().value(0).value(QStringLiteral("che.audio.volume_indication")).toObject();
        // A negative interval is raised to 0; the smoothing value goes through unchanged.
        QCOMPARE(indication.value(QStringLiteral("interval")).toInt(), 0);
        QCOMPARE(indication.value(QStringLiteral("smooth")).toInt(), 3);
    }

    void deviceManagers_data()
    {
        QTest::addColumn<int>("type");
        QTest::newRow("microphones") << 1;
        QTest::newRow("speakers") << 0;
        QTest::newRow("cameras") << 3;
    }
    void deviceManagers()
    {
        QFETCH(int, type);
        // The same two devices are scripted for each kind, so one set of checks, made through the
        // base class, fits the three managers.
        engine()->setScriptedDevices(type, QList<LuRtcEngine::Device> { mic1, mic2 });
        std::unique_ptr<AgoraDeviceManager> manager;
        if (type == 1)
            manager = std::make_unique<AgoraRecordingDeviceManager>();
        else if (type == 0)
            manager = std::make_unique<AgoraPlayoutDeviceManager>();
        else
            manager = std::make_unique<AgoraVideoDeviceManager>();

        QCOMPARE(manager->GetDeviceCount(), 0);
        QVERIFY(manager->Create(engine()));
        QCOMPARE(manager->GetDeviceCount(), 2);
        // Filled beforehand to show that a refused call leaves its output arguments alone. Index 2
        // is the first one past a list of two.
        QString name = QStringLiteral("untouched");
        QString id = QStringLiteral("untouched");
        QVERIFY(!manager->GetDevice(2, name, id));
        QCOMPARE(name, QStringLiteral("untouched"));
        QCOMPARE(id, QStringLiteral("untouched"));
        QVERIFY(manager->GetDevice(1, name, id));
        QCOMPARE(name, mic2.name);
        QCOMPARE(id, mic2.id);

        QVERIFY(!manager->SetCurDevice(QStringLiteral("NULL")));
        QVERIFY(!manager->SetCurDevice(QString(200, QLatin1Char('m'))));
        QVERIFY(manager->SetCurDevice(mic2.id));
        QCOMPARE(manager->GetCurDeviceId(), mic2.id);
        // A second Create keeps one interface and one list.
        QVERIFY(manager->Create(engine()));
        QCOMPARE(manager->GetDeviceCount(), 2);

        // With the sixth field set, Create() fails on a manager that was open. It must end up
        // empty, without the former two devices or the selected id.
        engine()->setScript({ 0, 0, 0, 0, 0, true, {} });
        QVERIFY(!manager->Create(engine()));
        QCOMPARE(manager->GetDeviceCount(), 0);
        QVERIFY(!manager->SetCurDevice(mic1.id));
        QCOMPARE(manager->GetCurDeviceId(), QString());
        engine()->setScript({ 0, 0, 0, 0, 0, false, { 1, 2 } });
        QVERIFY(!manager->Create(engine()));
        // Close() must bear being called after a failed Create(), and twice in a row.
        manager->Close();
        manager->Close();
    }

    void hotPlugReports()
    {
        AgoraEventRecorder recorder;
        AgoraObject::Instance()->SetEventReceiver(&recorder);
        engine()->setScriptedDevices(1, QList<LuRtcEngine::Device> { mic1 });
        // Drops the reports of the starting list received so far. Later ones may still come in, so
        // the waits below ask for a certain device and state.
        recorder.clear();
        engine()->setScriptedDevices(1, QList<LuRtcEngine::Device> { mic1, mic2 });
        QVERIFY(
            recorder.waitFor(1012, [](const auto& e) { return e.text == "mic-2" && e.value == 1 && e.second == 1; }));
        // The new list lacks mic-1, which is reported as gone with value 8; an arrival has value
        // 1. "second" is the device type.
        engine()->setScriptedDevices(1, QList<LuRtcEngine::Device> { mic2 });
        QVERIFY(recorder.waitFor(1012, [](const auto& e) { return e.text == "mic-1" && e.value == 8; }));
        // Starts from no camera at all, so that the next list counts as an arrival whatever the
        // machine has. Cameras are reported as 1027, microphones as 1012.
        engine()->setScriptedDevices(3, QList<LuRtcEngine::Device> {});
        engine()->setScriptedDevices(
            3, QList<LuRtcEngine::Device> { { QStringLiteral("cam"), QStringLiteral("Cam") } });
        QVERIFY(recorder.waitFor(1027, [](const auto& e) { return e.text == "cam" && e.value == 1 && e.second == 3; }));
    }

    void microphoneTest()
    {
        AgoraEventRecorder previous;
        AgoraEventRecorder page;
        AgoraObject::Instance()->SetEventReceiver(&previous);
        AgoraRecordingDeviceManager manager;
        // Off without a running test changes nothing.
        manager.TestMicrophone(&page, false);
        QVERIFY(manager.Create(engine()));
        // Tried without and with an open manager: in both cases the receiver in place must stay.
        manager.TestMicrophone(&page, false);
        QCOMPARE(AgoraObject::Instance()->GetEventReceiver(), &previous);

        manager.TestMicrophone(&page, true);
        // The second start must not begin another test, nor remember the page as the receiver to
        // go back to. Otherwise switching off would leave the page in place instead of the
        // previous receiver.
        manager.TestMicrophone(&page, true);
        QCOMPARE(AgoraObject::Instance()->GetEventReceiver(), &page);
        QCOMPARE(LuRtcEngine::calls().filter(QStringLiteral("startRecordingDeviceTest(200)")).size(), 1);
        const QJsonObject indication
            = parameterCalls().value(0).value(QStringLiteral("che.audio.volume_indication")).toObject();
        QCOMPARE(indication.value(QStringLiteral("interval")).toInt(), 200);
        QCOMPARE(indication.value(QStringLiteral("smooth")).toInt(), 10);
        manager.TestMicrophone(&page, false);
        QCOMPARE(AgoraObject::Instance()->GetEventReceiver(), &previous);
        QVERIFY(callsContain(QStringLiteral("stopRecordingDeviceTest()")));
    }

    // Without a camera the preview is accepted; the camera's failure follows as error 1003.
    void previewWithoutCamera()
    {
        // An empty list hides cameras the machine may really have.
        engine()->setScriptedDevices(3, QList<LuRtcEngine::Device> {});
        AgoraEventRecorder recorder;
        AgoraObject::Instance()->SetEventReceiver(&recorder);
        QWidget surface;
        surface.resize(160, 90);
        surface.show();
        QVERIFY(AgoraObject::Instance()->LocalVideoPreview(surface.winId(), true));
        QVERIFY(recorder.waitFor(1003, [](const auto& e) { return e.value == 1003; }));
        QVERIFY(AgoraObject::Instance()->LocalVideoPreview(0, false));
    }

    void previewRefused()
    {
        // Here the engine refuses at the call itself, so the wrapper returns false at once. A
        // missing camera, in contrast, shows up later as an event.
        engine()->setScript({ 0, 1003, 0, 0, 0, false, {} });
        QWidget surface;
        QVERIFY(!AgoraObject::Instance()->LocalVideoPreview(surface.winId(), true));
    }

    // The test-pattern camera is drawn in a native child window of the surface: it shows when the
    // surface has updates off and after the surface moves to another parent.
    void cameraTestShowsThePicture()
    {
        engine()->setScriptedDevices(3,
            QList<LuRtcEngine::Device> {
                { QStringLiteral("lu-test-pattern"), QStringLiteral("Test pattern camera") } });
        AgoraEventRecorder recorder;
        AgoraObject::Instance()->SetEventReceiver(&recorder);
        QWidget first;
        QWidget second;
        for (QWidget* window : { &first, &second }) {
            window->resize(400, 300);
            // Black differs clearly from the expected colour, so the end of the picture can be
            // seen too.
            window->setStyleSheet(QStringLiteral("background: black;"));
        }
        // Keeps the windows apart, since a window lying over the other would be read in its place.
        second.move(500, 0);
        auto* surface = new QWidget(&first);
        surface->setGeometry(20, 20, 320, 180);
        surface->setAttribute(Qt::WA_NativeWindow);
        first.show();
        second.show();
        QVERIFY(QTest::qWaitForWindowExposed(&first));
        QVERIFY(QTest::qWaitForWindowExposed(&second));

        AgoraVideoDeviceManager cameras;
        QVERIFY(cameras.Create(engine()));
        QCOMPARE(cameras.GetDeviceCount(), 1);
        cameras.TestCamera(surface->winId(), true);
        // Wait for the camera and then for its first picture size, 640 x 360, before looking at
        // the screen.
        QVERIFY(recorder.waitFor(1024));
        QVERIFY(recorder.waitFor(1014, [](const auto& e) { return e.value == 640 && e.second == 360; }));
        // The colour is taken at (600, 20) but compared with the middle of the surface. The test
        // thus counts on the pattern having nearly the same colour in both places; a changed
        // pattern must keep that.
        const QColor expected = LuRtcVideo::testPattern(0, 0).pixelColor(600, 20);
        QTRY_VERIFY_WITH_TIMEOUT(near(shownColour(surface), expected), 5000);

        surface->setUpdatesEnabled(false);
        surface->update();
        // Gives Qt time to act on the update. The check after it is made once and not repeated,
        // because the picture must have stayed and not merely come back.
        QTest::qWait(100);
        QVERIFY(near(shownColour(surface), expected));
        surface->setUpdatesEnabled(true);

        surface->setParent(&second);
        surface->setGeometry(40, 40, 320, 180);
        // setParent() hides a widget, so it has to be shown again. The camera test is not
        // restarted: the running one must follow the surface to its new window.
        surface->show();
        QTRY_VERIFY_WITH_TIMEOUT(near(shownColour(surface), expected), 5000);

        cameras.TestCamera(0, false);
        QTRY_VERIFY_WITH_TIMEOUT(!near(shownColour(surface), expected), 5000);
    }

    // What the engine reports from its own thread reaches the receiver on the GUI thread.
    void scriptedReport()
    {
        AgoraEventRecorder recorder;
        AgoraObject::Instance()->SetEventReceiver(&recorder);
        engine()->report([](LuRtcEngineEventHandler* handler) { handler->onError(9, "no permission"); });
        QVERIFY(recorder.waitFor(1003, [](const auto& e) { return e.value == 9 && e.text == "no permission"; }));
        QCOMPARE(recorder.entries().first().thread, QThread::currentThread());
    }

    void joinWithoutHub()
    {
        AgoraEventRecorder recorder;
        AgoraObject* wrapper = AgoraObject::Instance();
        wrapper->SetEventReceiver(&recorder);
        engine()->setScript({ 0, 0, 17, 0, 0, false, {} });
        QVERIFY(!wrapper->JoinChannel(QStringLiteral("lesson-1"), 42));
        // Takes the scripted refusal away, so that the next join can fail for its 200-character
        // name alone.
        engine()->setScript({});
        QVERIFY(!wrapper->JoinChannel(QString(200, QLatin1Char('c')), 42));
        QVERIFY(wrapper->JoinChannel(QStringLiteral("lesson-1"), 42));
        QCOMPARE(wrapper->GetChanelName(), QStringLiteral("lesson-1"));
        // A true result means that the join was accepted; the confirmation follows as an event.
        QVERIFY(recorder.waitFor(1001, [](const auto& e) { return e.uid == 42 && e.text == "lesson-1"; }));
        // While in a channel a further join is refused, even for the same channel and user.
        QVERIFY(!wrapper->JoinChannel(QStringLiteral("lesson-1"), 42));
        QVERIFY(wrapper->LeaveChannel());
        QCOMPARE(wrapper->GetEventReceiver(), nullptr);
        // The wrapper has already dropped its receiver, yet the recorder still gets the report of
        // leaving. LeaveChannel() must therefore not let go of the receiver before that report is
        // on its way.
        QVERIFY(recorder.waitFor(1009));
        QCOMPARE(recorder.count(1017), 0);
    }
};

// The widgets and the screen grabs need a full GUI application, and so a display.
QTEST_MAIN(TestAgoraObject)
#include "tst_agoraobject.moc"
