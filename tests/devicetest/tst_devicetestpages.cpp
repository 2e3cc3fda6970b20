#include <QComboBox>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

#include "app/lumainwindow.h"
#include "engine/agoraevent.h"
#include "engine/agoraobject.h"
#include "devicetest/lucameratestwidget.h"
#include "devicetest/lumicphonetestwidget.h"
#include "devicetest/luspeakertestwidget.h"
#include "core/lustudentsettings.h"
#include "devicetesthelpers.h"
#include "platform/rtc/lurtcdevicewatcher.h"
#include "platform/rtc/lurtcengine.h"
#include "platform/rtc/lurtcvideo.h"
#include "support/messageboxdriver.h"
#include "support/testaudio.h"
#include "widgets/luchartletbutton.h"

using devicetest::callCount;
using devicetest::engineLists;
using devicetest::indexOfName;
using devicetest::listedNames;
using devicetest::MessageBoxCounter;
using devicetest::ReportWatcher;

namespace {
const QString AppId = QStringLiteral("0123456789abcdef0123456789abcdef");
constexpr double s_testSoundHz = 700;

LuChartletButton* successButton(QWidget* page)
{
    return page->findChild<LuChartletButton*>(QStringLiteral("successButton"));
}

LuChartletButton* failedButton(QWidget* page)
{
    return page->findChild<LuChartletButton*>(QStringLiteral("failedButton"));
}

QComboBox* deviceList(QWidget* page)
{
    return page->findChild<QComboBox*>(QStringLiteral("deviceList"));
}

// The colour the screen shows at the middle of a widget, child windows included.
QColor shownColour(QWidget* widget)
{
    const QPoint centre = widget->mapToGlobal(widget->rect().center());
    return QGuiApplication::primaryScreen()->grabWindow(0, centre.x(), centre.y(), 1, 1).toImage().pixelColor(0, 0);
}

// Whether the newest milliseconds of a recording (there must be that much) hold no trace of the tone.
bool quietTail(const LuMonitorRecorder& recorder, double hz, int milliseconds)
{
    const QByteArray samples = recorder.samples();
    const int bytes = milliseconds * LuMonitorRecorder::s_sampleRate / 1000 * 2;
    return samples.size() >= bytes
        && !LuTestAudio::containsTone(samples.right(bytes), LuMonitorRecorder::s_sampleRate, hz);
}

// A name unique to this run, for the devices a test plugs in.
QString uniqueName(const QString& stem)
{
    return stem + QString::number(QCoreApplication::applicationPid());
}
} // namespace

// The camera, microphone and speaker pages of the device test on the engine stand-in, with the
// machine's real PulseAudio devices (the test script's speaker and microphone, and devices plugged
// in by the test) and the test-pattern camera.
class TestDeviceTestPages : public QObject {
    Q_OBJECT

private:
    LuRtcEngine* engine() { return AgoraObject::Instance()->GetRtcEngine(); }
    template <typename Page> std::unique_ptr<Page> makePage()
    {
        auto page = std::make_unique<Page>();
        page->resize(853, 664);
        page->move(40, 40);
        return page;
    }

private slots:
    void initTestCase()
    {
        devicetest::setServerApi(QStringLiteral("http://127.0.0.1:1"));
        qputenv("LU_RTC_TEST_CAMERA", "1");
        QVERIFY(AgoraObject::Instance(AppId));
        LuMainWindow::instance();
    }

    void cleanupTestCase()
    {
        LuMainWindow::deleteInstance();
        AgoraObject::destroyInstance();
    }

    void cleanup()
    {
        for (int type : { LuRtc::PlayoutDevice, LuRtc::RecordingDevice, LuRtc::VideoCaptureDevice })
            engine()->setScriptedDevices(type, std::nullopt);
        LuRtcEngine::clearCalls();
    }

    void cameraShowsTestPattern()
    {
        auto page = makePage<LuCameraTestWidget>();
        QSignalSpy answered(page.get(), &LuCameraTestWidget::signalsCameraTestSuccess);
        page->show();
        QVERIFY(QTest::qWaitForWindowExposed(page.get()));
        QCOMPARE(listedNames(deviceList(page.get())), QStringList { QStringLiteral("Test pattern camera") });
        // Until the engine reports the camera ready, neither answer can be given.
        QVERIFY(!successButton(page.get())->isEnabled());
        QVERIFY(!failedButton(page.get())->isEnabled());
        QTRY_VERIFY(successButton(page.get())->isEnabled());
        QVERIFY(failedButton(page.get())->isEnabled());
        // The preview area shows the camera's picture, not its grey background.
        QTRY_VERIFY(shownColour(page->previewArea()) != QColor(144, 144, 144));

        QTest::mouseClick(successButton(page.get()), Qt::LeftButton);
        QCOMPARE(answered.count(), 1);
        QCOMPARE(LuStudentSettings::cameraName(), LuRtcDeviceWatcher::testCameraId());

        // Hiding the page ends the test: preview stopped, video off.
        page->hide();
        QVERIFY(!engine()->video()->previewing());
        QVERIFY(!AgoraObject::Instance()->IsVideoEnabled());
        QCOMPARE(deviceList(page.get())->count(), 0);
    }

    void cameraSecondChoiceSavesItsId()
    {
        engine()->setScriptedDevices(LuRtc::VideoCaptureDevice,
            QList<LuRtcEngine::Device> { { QStringLiteral("desk-cam"), QStringLiteral("Desk camera") },
                { LuRtcDeviceWatcher::testCameraId(), QStringLiteral("Test pattern camera") } });
        auto page = makePage<LuCameraTestWidget>();
        page->show();
        QVERIFY(QTest::qWaitForWindowExposed(page.get()));
        QComboBox* list = deviceList(page.get());
        QCOMPARE(
            listedNames(list), (QStringList { QStringLiteral("Desk camera"), QStringLiteral("Test pattern camera") }));
        QCOMPARE(page->currentDeviceId(), QStringLiteral("desk-cam"));

        ReportWatcher reports(page.get());
        LuRtcEngine::clearCalls();
        list->setCurrentIndex(1);
        // The answers wait for the next report on the camera now previewed.
        QVERIFY(!successButton(page.get())->isEnabled());
        QCOMPARE(callCount(QStringLiteral("stopPreview")), 1);
        QCOMPARE(callCount(QStringLiteral("startPreview")), 1);
        QVERIFY(reports.waitForMore(AgoraEvent::CameraReady, 0));
        QVERIFY(successButton(page.get())->isEnabled());

        QTest::mouseClick(successButton(page.get()), Qt::LeftButton);
        QCOMPARE(LuStudentSettings::cameraName(), LuRtcDeviceWatcher::testCameraId());
    }

    // Without a camera the page says so once, even when the engine then reports the camera that
    // could not start, and only "看不到" can be answered.
    void noCameraOffersOnlyTheFailedAnswer()
    {
        engine()->setScriptedDevices(LuRtc::VideoCaptureDevice, QList<LuRtcEngine::Device> {});
        auto page = makePage<LuCameraTestWidget>();
        ReportWatcher reports(page.get());
        MessageBoxCounter boxes;
        LuMessageBoxView seen;
        LuMessageBoxDriver::pressWhenShown(
            QStringLiteral("wideButton"), [&seen](LuMessageBox* box) { seen = LuMessageBoxDriver::read(box); });
        page->show();
        QCOMPARE(seen.text, QStringLiteral("无法获取摄像头列表，请检查摄像头！"));
        QCOMPARE(seen.wideCaption, QStringLiteral("确认"));
        QVERIFY(!successButton(page.get())->isEnabled());
        QVERIFY(failedButton(page.get())->isEnabled());

        QVERIFY(reports.waitForMore(AgoraEvent::Error, 0));
        QCOMPARE(boxes.shown(), 1);
        QVERIFY(!successButton(page.get())->isEnabled());
        QVERIFY(failedButton(page.get())->isEnabled());

        LuStudentSettings::setCameraName(QStringLiteral("before"));
        QSignalSpy failed(page.get(), &LuCameraTestWidget::signalsCameraTestFailed);
        QTest::mouseClick(failedButton(page.get()), Qt::LeftButton);
        QCOMPARE(failed.count(), 1);
        QCOMPARE(LuStudentSettings::cameraName(), QStringLiteral("NULL"));
    }

    // A page that the student has left still receives the engine's reports until another page takes
    // them (the microphone page gives back the receiver it remembered, itself); a device unplugged
    // then must neither restart the page's test nor raise a message.
    void hiddenPageIgnoresDeviceChanges_data()
    {
        QTest::addColumn<int>("deviceType");
        QTest::addColumn<int>("report");
        QTest::addColumn<QString>("testStart");
        QTest::newRow("camera") << int(LuRtc::VideoCaptureDevice) << int(AgoraEvent::VideoDeviceStateChanged)
                                << QStringLiteral("startPreview");
        QTest::newRow("microphone") << int(LuRtc::RecordingDevice) << int(AgoraEvent::AudioDeviceStateChanged)
                                    << QStringLiteral("startRecordingDeviceTest");
    }
    void hiddenPageIgnoresDeviceChanges()
    {
        QFETCH(int, deviceType);
        QFETCH(int, report);
        QFETCH(QString, testStart);
        std::unique_ptr<LuDeviceTestPage> page;
        if (deviceType == LuRtc::VideoCaptureDevice) {
            page = makePage<LuCameraTestWidget>();
        } else {
            engine()->setScriptedDevices(
                deviceType, QList<LuRtcEngine::Device> { { QStringLiteral("mic-1"), QStringLiteral("Mic") } });
            page = makePage<LuMicphoneTestWidget>();
        }
        page->show();
        QTRY_VERIFY(successButton(page.get())->isEnabled());
        page->hide();
        QCOMPARE(AgoraObject::Instance()->GetEventReceiver(), page.get());

        ReportWatcher reports(page.get());
        MessageBoxCounter boxes(MessageBoxCounter::CloseAgain);
        LuRtcEngine::clearCalls();
        engine()->setScriptedDevices(deviceType, QList<LuRtcEngine::Device> {});
        QVERIFY(reports.waitForMore(report, 0));
        QCoreApplication::processEvents();
        QCOMPARE(boxes.shown(), 0);
        QCOMPARE(callCount(testStart), 0);
        QCOMPARE(callCount(QStringLiteral("enableVideo")), 0);
        QVERIFY(!engine()->video()->previewing());
        QCOMPARE(deviceList(page.get())->count(), 0);
    }

    void microphoneMeterFollowsTheMicrophone()
    {
        if (!LuTestAudio::available())
            QSKIP("no sound server");
        auto page = makePage<LuMicphoneTestWidget>();
        page->show();
        QVERIFY(QTest::qWaitForWindowExposed(page.get()));
        QComboBox* list = deviceList(page.get());
        // Microphones by description; the monitors of the speakers are no microphones.
        QVERIFY(listedNames(list).contains(QStringLiteral("LuMicrophone")));
        for (const QString& name : listedNames(list))
            QVERIFY2(!name.startsWith(QLatin1String("Monitor of")), qPrintable(name));
        list->setCurrentIndex(indexOfName(list, QStringLiteral("LuMicrophone")));
        QVERIFY(successButton(page.get())->isEnabled());
        QVERIFY(failedButton(page.get())->isEnabled());

        // Silence keeps the meter at its bottom strip; a tone raises it; silence brings it down.
        QTRY_COMPARE(page->level(), 1);
        QProcess* tone
            = LuTestAudio::play(LuTestAudio::sineTone(440, 4000), 16000, LuTestAudio::microphoneSink(), this);
        QVERIFY(tone);
        QTRY_VERIFY_WITH_TIMEOUT(page->level() >= 4, 5000);
        tone->waitForFinished(8000);
        QTRY_COMPARE_WITH_TIMEOUT(page->level(), 1, 5000);

        QSignalSpy answered(page.get(), &LuMicphoneTestWidget::signalsMicrophoneTestSuccess);
        QTest::mouseClick(successButton(page.get()), Qt::LeftButton);
        QCOMPARE(answered.count(), 1);
        // The id (the PulseAudio name), not the name shown.
        QCOMPARE(LuStudentSettings::microphoneName(), LuTestAudio::microphoneSource());

        // Leaving the page stops the recording test and gives the receiver back.
        LuRtcEngine::clearCalls();
        page->hide();
        QCOMPARE(callCount(QStringLiteral("stopRecordingDeviceTest")), 1);
    }

    void microphoneHotPlug()
    {
        if (!LuTestAudio::available())
            QSKIP("no sound server");
        auto page = makePage<LuMicphoneTestWidget>();
        page->show();
        const QString name = uniqueName(QStringLiteral("lu_plugged_mic_"));
        const QString description = QStringLiteral("PluggedMicrophone");
        LuPulseModule microphone(
            QStringLiteral("module-remap-source"), LuPulseModule::microphoneArguments(name, description));
        QVERIFY(microphone.loaded());
        QTRY_VERIFY_WITH_TIMEOUT(listedNames(deviceList(page.get())).contains(description), 5000);
        microphone.unload();
        QTRY_VERIFY_WITH_TIMEOUT(!listedNames(deviceList(page.get())).contains(description), 5000);
        QVERIFY(deviceList(page.get())->count() > 0);
        QCOMPARE(deviceList(page.get())->currentIndex(), 0);
    }

    void noDeviceMessages_data()
    {
        QTest::addColumn<int>("deviceType");
        QTest::addColumn<QString>("message");
        QTest::newRow("microphone") << int(LuRtc::RecordingDevice)
                                    << QStringLiteral("无法获取麦克风列表，请检查麦克风！");
        QTest::newRow("speaker") << int(LuRtc::PlayoutDevice) << QStringLiteral("无法获取扬声器列表，请检查扬声器！");
    }
    void noDeviceMessages()
    {
        QFETCH(int, deviceType);
        QFETCH(QString, message);
        engine()->setScriptedDevices(deviceType, QList<LuRtcEngine::Device> {});
        std::unique_ptr<LuDeviceTestPage> page;
        if (deviceType == LuRtc::RecordingDevice)
            page = makePage<LuMicphoneTestWidget>();
        else
            page = makePage<LuSpeakerTestWidget>();
        MessageBoxCounter boxes;
        LuMessageBoxView seen;
        LuMessageBoxDriver::pressWhenShown(
            QStringLiteral("wideButton"), [&seen](LuMessageBox* box) { seen = LuMessageBoxDriver::read(box); });
        page->show();
        QCOMPARE(seen.text, message);
        QCOMPARE(seen.wideCaption, QStringLiteral("确定"));
        QCOMPARE(boxes.shown(), 1);
        QVERIFY(!successButton(page.get())->isEnabled());
        QTest::mouseClick(failedButton(page.get()), Qt::LeftButton);
        if (deviceType == LuRtc::RecordingDevice)
            QCOMPARE(LuStudentSettings::microphoneName(), QStringLiteral("NULL"));
        else
            QCOMPARE(LuStudentSettings::speakerName(), QStringLiteral("NULL"));
    }

    // The test sound plays on the speaker chosen, heard on that sink's monitor and not on the
    // other; the answer saves the sink's name and stops the sound.
    void speakerPlaysOnChosenSinkOnly()
    {
        if (!LuTestAudio::available())
            QSKIP("no sound server");
        const QString sinkName = uniqueName(QStringLiteral("lu_second_speaker_"));
        LuPulseModule sink(QStringLiteral("module-null-sink"),
            LuPulseModule::sinkArguments(sinkName, QStringLiteral("SecondSpeaker")));
        QVERIFY(sink.loaded());
        // The engine knows the sink before the page lists it, so that the page's list stays put.
        QTRY_VERIFY(engineLists(LuRtc::PlayoutDevice, sinkName));
        auto page = makePage<LuSpeakerTestWidget>();
        page->show();
        QComboBox* list = deviceList(page.get());
        QTRY_VERIFY(listedNames(list).contains(QStringLiteral("SecondSpeaker")));
        QVERIFY(listedNames(list).contains(QStringLiteral("LuSpeaker")));
        QVERIFY(page->isTesting());

        list->setCurrentIndex(indexOfName(list, QStringLiteral("SecondSpeaker")));
        QCOMPARE(page->currentDeviceId(), sinkName);
        LuMonitorRecorder second;
        QVERIFY(second.start(sinkName));
        QVERIFY(second.waitForTone(s_testSoundHz, 8000));
        LuMonitorRecorder first;
        QVERIFY(first.start(LuTestAudio::speakerSink()));
        QVERIFY(!first.heardToneWithin(s_testSoundHz, 2500));

        // Shown again while the test runs: neither the sound nor the animation starts again.
        const int starts = callCount(QStringLiteral("startPlaybackDeviceTest"));
        const int frame = page->frameCounter();
        page->hide();
        page->show();
        QCOMPARE(callCount(QStringLiteral("startPlaybackDeviceTest")), starts);
        QVERIFY(page->frameCounter() >= frame);

        QSignalSpy answered(page.get(), &LuSpeakerTestWidget::signalsSpeakerTestSuccess);
        QTest::mouseClick(successButton(page.get()), Qt::LeftButton);
        QCOMPARE(answered.count(), 1);
        QCOMPARE(LuStudentSettings::speakerName(), sinkName);
        QVERIFY(!page->isTesting());
        QCOMPARE(list->count(), 0);
        // What the sink still held plays out; then it stays quiet.
        second.clear();
        QTRY_VERIFY_WITH_TIMEOUT(second.samples().size() >= 4 * LuMonitorRecorder::s_sampleRate * 2, 10000);
        QVERIFY(quietTail(second, s_testSoundHz, 1500));
    }

    // A headset plugged in while the page shows joins the list; unplugging it while in use rebuilds
    // the list and plays the sound on the new first device.
    void speakerPluggedInAndOut()
    {
        if (!LuTestAudio::available())
            QSKIP("no sound server");
        auto page = makePage<LuSpeakerTestWidget>();
        page->show();
        QComboBox* list = deviceList(page.get());
        QTRY_VERIFY(list->count() > 0);
        const QString sinkName = uniqueName(QStringLiteral("lu_headset_"));
        LuPulseModule sink(
            QStringLiteral("module-null-sink"), LuPulseModule::sinkArguments(sinkName, QStringLiteral("Headset")));
        QVERIFY(sink.loaded());
        QTRY_VERIFY_WITH_TIMEOUT(listedNames(list).contains(QStringLiteral("Headset")), 5000);
        list->setCurrentIndex(indexOfName(list, QStringLiteral("Headset")));
        QCOMPARE(page->currentDeviceId(), sinkName);

        sink.unload();
        QTRY_VERIFY_WITH_TIMEOUT(!listedNames(list).contains(QStringLiteral("Headset")), 5000);
        QCOMPARE(list->currentIndex(), 0);
        QVERIFY(page->currentDeviceId() != sinkName);
        LuMonitorRecorder firstDevice;
        QVERIFY(firstDevice.start(page->currentDeviceId()));
        QVERIFY(firstDevice.waitForTone(s_testSoundHz, 8000));
        page->stopTest();
    }

    // After its test was stopped, the speaker page ignores a speaker plugged in: no sound, no list.
    void stoppedSpeakerPageIgnoresDeviceChanges()
    {
        if (!LuTestAudio::available())
            QSKIP("no sound server");
        auto page = makePage<LuSpeakerTestWidget>();
        page->show();
        QTRY_VERIFY(deviceList(page.get())->count() > 0);
        page->stopTest();
        page->hide();
        ReportWatcher reports(page.get());
        LuRtcEngine::clearCalls();
        LuPulseModule sink(QStringLiteral("module-null-sink"),
            LuPulseModule::sinkArguments(uniqueName(QStringLiteral("lu_late_speaker_")), QStringLiteral("Late")));
        QVERIFY(sink.loaded());
        QVERIFY(reports.waitForMore(AgoraEvent::AudioDeviceStateChanged, 0));
        QCoreApplication::processEvents();
        QCOMPARE(callCount(QStringLiteral("startPlaybackDeviceTest")), 0);
        QCOMPARE(deviceList(page.get())->count(), 0);
    }

    // The frame picture is on the page from the moment a test starts, not only from the first tick
    // 300 ms later, and every start begins again at the first frame, whichever frame the last one
    // ended on.
    void speakerFrameShowsFromTheStart()
    {
        engine()->setScriptedDevices(LuRtc::PlayoutDevice,
            QList<LuRtcEngine::Device> { { QStringLiteral("spk-1"), QStringLiteral("Speaker") } });
        auto page = makePage<LuSpeakerTestWidget>();
        // Both frames' place, at the page's design size.
        const QRect frameArea(308, 106, 280, 236);
        const auto shownFrame = [&page, &frameArea] { return page->grab().toImage().copy(frameArea); };
        const auto drawnPixels = [](const QImage& image) {
            int count = 0;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x)
                    count += image.pixelColor(x, y) != QColor(Qt::white);
            }
            return count;
        };

        // No event runs between the start and the picture: the frame timer has not ticked yet.
        page->show();
        QCOMPARE(page->frameCounter(), 0);
        const QImage firstFrame = shownFrame();
        QVERIFY2(
            drawnPixels(firstFrame) > frameArea.width() * frameArea.height() / 10, "no frame picture at the start");

        QTRY_VERIFY(page->frameCounter() % 2 == 1);
        QVERIFY(shownFrame() != firstFrame);
        page->stopTest();
        page->hide();
        page->show();
        QCOMPARE(page->frameCounter(), 0);
        QCOMPARE(shownFrame(), firstFrame);
        page->stopTest();
    }

    void destroyedPageIsNoLongerTheReceiver()
    {
        auto page = makePage<LuMicphoneTestWidget>();
        engine()->setScriptedDevices(
            LuRtc::RecordingDevice, QList<LuRtcEngine::Device> { { QStringLiteral("mic-1"), QStringLiteral("Mic") } });
        page->show();
        page->hide();
        QCOMPARE(AgoraObject::Instance()->GetEventReceiver(), page.get());
        page.reset();
        QCOMPARE(AgoraObject::Instance()->GetEventReceiver(), nullptr);
    }
};

QTEST_MAIN(TestDeviceTestPages)
#include "tst_devicetestpages.moc"
