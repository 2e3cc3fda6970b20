/*
 * Drives the engine wrapper against a hub running inside the test, with scripted peers on the
 * other side, and checks both ends: what the engine reports to an event recorder, and what the
 * peer or the hub saw. The hub and the engine object live for the whole run, so cleanup() has to
 * empty the lesson channel between tests. A test lets its peer join first, then attaches a
 * recorder, joins with the engine and waits for reports picked out by number and content. Distinct
 * tones and colours tell whose sound or picture arrived.
 */
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

#include "engine/agoraobject.h"
#include "platform/rtc/lurtcengine.h"
#include "platform/rtc/lurtcvideo.h"
#include "rtchub.h"
#include "rtcpeer.h"
#include "support/agoraeventrecorder.h"
#include "support/testaudio.h"

namespace {
const QString AppId = QStringLiteral("0123456789abcdef0123456789abcdef");

// Reads one pixel back from the primary screen at the widget's centre, so it sees what is really
// displayed there. The window must be exposed and not covered at that point.
QColor shownColour(QWidget* widget)
{
    const QPoint centre = widget->mapToGlobal(widget->rect().center());
    return QGuiApplication::primaryScreen()->grabWindow(0, centre.x(), centre.y(), 1, 1).toImage().pixelColor(0, 0);
}

// Each channel may be off by at most 39. Against a red of 224, values from 185 to 255 pass and 184
// fails.
bool near(const QColor& a, const QColor& b)
{
    return qAbs(a.red() - b.red()) < 40 && qAbs(a.green() - b.green()) < 40 && qAbs(a.blue() - b.blue()) < 40;
}

// The point taken is the middle of the upper right quarter: (480, 90) in a picture of 640 by 360.
QColor centreOf(const QImage& picture)
{
    return picture.pixelColor(picture.width() * 3 / 4, picture.height() / 4);
}
} // namespace

// Remote users over the channel hub: a scripted teacher, in this process and as a program of its
// own, is seen, heard and hears and sees the student; presence, mutes, network quality and data
// reach the program as engine reports.
class TestRtcHub : public QObject {
    Q_OBJECT

private:
    AgoraObject* wrapper() { return AgoraObject::Instance(); }
    LuRtcEngine* engine() { return wrapper()->GetRtcEngine(); }
    lutest::RtcHub m_hub;

    lutest::RtcPeer::Options teacher(const QString& channel, quint32 uid)
    {
        lutest::RtcPeer::Options options;
        options.hub = QUrl(m_hub.url());
        options.channel = channel;
        options.uid = uid;
        options.colour = QColor(224, 32, 32);
        options.toneHz = 700;
        return options;
    }

private slots:
    void initTestCase()
    {
        if (!LuTestAudio::available())
            QSKIP("no test sound server");
        QVERIFY(m_hub.start());
        // Stored before the engine object is created below. Another QSettings on the same file in
        // this process sees the value even before it reaches the disk.
        QSettings settings(QStringLiteral("LuServer.ini"), QSettings::IniFormat);
        settings.setValue(QStringLiteral("ReleaseServerInfo/serverRtc"), m_hub.url());
        qputenv("LU_RTC_TEST_CAMERA", "1");
        QVERIFY(AgoraObject::Instance(AppId));
    }

    void cleanupTestCase()
    {
        AgoraObject::destroyInstance();
        m_hub.stop();
    }

    // Runs after each test, failed ones included. The wait matters because the tests share one
    // channel and compare its exact member list: a uid left over from the last test would break
    // the next one.
    void cleanup()
    {
        wrapper()->EnableAudioVolumeIndication(0, 3);
        wrapper()->LeaveChannel();
        QTRY_VERIFY(m_hub.members(QStringLiteral("lesson-42")).isEmpty());
    }

    void teacherInTheSameProcess()
    {
        // The teacher is in the channel before the engine joins, so the engine has to learn of a
        // member who was already there.
        lutest::RtcPeer peer(teacher(QStringLiteral("lesson-42"), 7));
        QSignalSpy peerJoined(&peer, &lutest::RtcPeer::joined);
        peer.start();
        QVERIFY(peerJoined.wait());

        AgoraEventRecorder recorder;
        wrapper()->SetEventReceiver(&recorder);
        QWidget window;
        window.resize(400, 300);
        auto* teacherSurface = new QWidget(&window);
        teacherSurface->setGeometry(10, 10, 320, 180);
        // Gives the child a native window of its own, whose id is later handed to the engine as
        // the place to draw.
        teacherSurface->setAttribute(Qt::WA_NativeWindow);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        LuMonitorRecorder speaker;
        QVERIFY(speaker.start());
        QVERIFY(wrapper()->EnableVideo(true));
        QCOMPARE(wrapper()->EnableAudioVolumeIndication(200, 3), 0);
        QVERIFY(wrapper()->JoinChannel(QStringLiteral("lesson-42"), 1001));
        QVERIFY(recorder.waitFor(1001, [](const auto& e) { return e.uid == 1001; }));
        QVERIFY(recorder.waitFor(1017, [](const auto& e) { return e.uid == 7; }));
        // The list comparison is sensitive to order, so the hub has to name 7 before 1001.
        QTRY_COMPARE(m_hub.members(QStringLiteral("lesson-42")), (QList<quint32> { 7, 1001 }));

        // The teacher's picture in the window handed over for the teacher.
        LuRtcVideoCanvas canvas;
        canvas.view = teacherSurface->winId();
        canvas.uid = 7;
        QCOMPARE(engine()->setupRemoteVideo(canvas), 0);
        QVERIFY(recorder.waitFor(1015, [](const auto& e) { return e.uid == 7 && e.value == 320 && e.second == 180; }));
        QVERIFY(recorder.waitFor(1016, [](const auto& e) { return e.uid == 7; }));
        // Tried repeatedly, since the reports awaited above need not mean that the picture is
        // already on the screen.
        QTRY_VERIFY_WITH_TIMEOUT(near(shownColour(teacherSurface), QColor(224, 32, 32)), 5000);
        // The teacher's voice on the speaker.
        QVERIFY(speaker.waitForTone(700, 5000));
        // Volumes come in separate reports of one speaker each: the teacher under uid 7, and the
        // local user under uid 0 instead of 1001.
        QVERIFY(recorder.waitFor(1008, [](const auto& e) {
            return e.speakers.size() == 1 && e.speakers[0].uid == 7 && e.speakers[0].volume > 150;
        }));
        QVERIFY(recorder.waitFor(1008, [](const auto& e) { return e.speakers.size() == 1 && e.speakers[0].uid == 0; }));

        // The student's voice and camera reach the teacher.
        QProcess* voice
            = LuTestAudio::play(LuTestAudio::sineTone(1100, 1500), 16000, LuTestAudio::microphoneSink(), this);
        QVERIFY(voice);
        // The student's 1100 Hz differs from the teacher's own 700 Hz, so hearing it proves that
        // the microphone's sound made the trip.
        QTRY_VERIFY_WITH_TIMEOUT(LuTestAudio::containsTone(peer.receivedAudio(1001), 16000, 1100), 8000);
        voice->waitForFinished(5000);
        QTRY_VERIFY_WITH_TIMEOUT(peer.pictureCount(1001) > 2, 5000);
        // The picture that arrived last is compared with the pattern's frame 0, so only one point
        // is compared, and only roughly.
        QVERIFY(near(centreOf(peer.lastPicture(1001)), centreOf(LuRtcVideo::testPattern(1001, 0))));

        // Presence and what comes with it.
        QVERIFY(recorder.waitFor(1034, [](const auto& e) { return e.uid == 0 && e.value == 1; }));
        peer.setMuted(QStringLiteral("audio"), true);
        QVERIFY(recorder.waitFor(1019, [](const auto& e) { return e.uid == 7 && e.value == 1; }));
        peer.sendQuality(3);
        QVERIFY(recorder.waitFor(1034, [](const auto& e) { return e.uid == 7 && e.value == 3; }));
        peer.sendData(2, "page 3");
        QVERIFY(recorder.waitFor(1033, [](const auto& e) { return e.uid == 7 && e.text == "page 3"; }));
        QTRY_VERIFY(peer.events().contains(QStringLiteral("quality 1001 1 1")));

        peer.stop();
        QVERIFY(recorder.waitFor(1018, [](const auto& e) { return e.uid == 7 && e.value == 0; }));
        // The loop below would pass on an empty list, hence this check first. Each report has to
        // arrive on the test's own thread.
        QVERIFY(recorder.entries().size() > 0);
        for (const auto& entry : recorder.entries())
            QCOMPARE(entry.thread, QThread::currentThread());
    }

    void teacherAsAProgram()
    {
        QTemporaryDir record;
        QProcess program;
        // Errors of the program go straight to the test's output, while its standard output stays
        // readable for the check below.
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(QCoreApplication::applicationDirPath() + QStringLiteral("/lu-rtc-peer"),
            { QStringLiteral("--hub"), m_hub.url(), QStringLiteral("--channel"), QStringLiteral("lesson-42"),
                QStringLiteral("--uid"), QStringLiteral("9"), QStringLiteral("--colour"), QStringLiteral("#2040e0"),
                QStringLiteral("--tone"), QStringLiteral("900"), QStringLiteral("--record-dir"), record.path() });
        QVERIFY(program.waitForStarted());
        // Reading the output also consumes it, so a line split between two tries would be missed.
        // The hub's member list is the second way to see that the program has joined.
        QTRY_VERIFY_WITH_TIMEOUT(program.readAllStandardOutput().contains("joined as 9")
                || m_hub.members(QStringLiteral("lesson-42")).contains(9),
            10000);

        AgoraEventRecorder recorder;
        wrapper()->SetEventReceiver(&recorder);
        LuMonitorRecorder speaker;
        QVERIFY(speaker.start());
        QVERIFY(wrapper()->JoinChannel(QStringLiteral("lesson-42"), 1002));
        QVERIFY(recorder.waitFor(1017, [](const auto& e) { return e.uid == 9; }));
        QVERIFY(speaker.waitForTone(900, 8000));
        QProcess* voice
            = LuTestAudio::play(LuTestAudio::sineTone(1300, 1500), 16000, LuTestAudio::microphoneSink(), this);
        QVERIFY(voice);
        voice->waitForFinished(5000);
        // Leaves the last blocks of the voice time to reach the program before it is told to end.
        QTest::qWait(300);
        program.terminate();
        QVERIFY(program.waitForFinished(10000));
        // The recordings are opened only after a clean exit, when the program can no longer be
        // writing them.
        QCOMPARE(program.exitCode(), 0);
        QVERIFY(recorder.waitFor(1018, [](const auto& e) { return e.uid == 9; }));

        QFile summaryFile(record.filePath(QStringLiteral("summary.json")));
        QVERIFY(summaryFile.open(QIODevice::ReadOnly));
        const QJsonObject summary = QJsonDocument::fromJson(summaryFile.readAll()).object();
        // JSON numbers are doubles, so the uid is looked up as one. In the pictures object below
        // the uid is a key and therefore a string.
        QVERIFY(summary.value(QStringLiteral("users")).toArray().contains(1002.0));
        QVERIFY(summary.value(QStringLiteral("pictures")).toObject().value(QStringLiteral("1002")).toInt() > 0);
        QFile audio(record.filePath(QStringLiteral("audio-1002.raw")));
        QVERIFY(audio.open(QIODevice::ReadOnly));
        QVERIFY(LuTestAudio::containsTone(audio.readAll(), 16000, 1300));
    }

    void uidInUseIsRefused()
    {
        lutest::RtcPeer peer(teacher(QStringLiteral("lesson-42"), 11));
        QSignalSpy peerJoined(&peer, &lutest::RtcPeer::joined);
        peer.start();
        QVERIFY(peerJoined.wait());
        AgoraEventRecorder recorder;
        wrapper()->SetEventReceiver(&recorder);
        // The call itself succeeds, because the refusal comes later as a report. The peer must
        // keep its place, and no remote user may be announced.
        QVERIFY(wrapper()->JoinChannel(QStringLiteral("lesson-42"), 11));
        QVERIFY(recorder.waitFor(1003, [](const auto& e) { return e.value == 17; }));
        QCOMPARE(recorder.count(1017), 0);
        QCOMPARE(m_hub.members(QStringLiteral("lesson-42")), QList<quint32> { 11 });
    }

    // The second channel holds a place without taking part: its own join is reported with the uid
    // the hub chose, and its members see nobody come.
    void secondChannel()
    {
        lutest::RtcPeer observer(teacher(QStringLiteral("4242"), 5));
        QSignalSpy observerJoined(&observer, &lutest::RtcPeer::joined);
        observer.start();
        QVERIFY(observerJoined.wait());
        AgoraEventRecorder recorder;
        wrapper()->SetEventReceiver(&recorder);
        QVERIFY(wrapper()->JoinChannel(QStringLiteral("lesson-42"), 1003));
        QVERIFY(recorder.waitFor(1001, [](const auto& e) { return e.uid == 1003; }));
        QVERIFY(wrapper()->JoinSubChannel(QStringLiteral("4242"), 0));
        // The channel name in the text tells this join from the first channel's, which also
        // reports 1001.
        QVERIFY(recorder.waitFor(1001, [](const auto& e) { return e.text == "4242" && e.uid != 0 && e.uid != 1003; }));
        QVERIFY(!wrapper()->JoinSubChannel(QStringLiteral("4242"), 0));
        // Something that must not happen cannot be waited for, so a newcomer gets 300 ms to show
        // up before the checks.
        QTest::qWait(300);
        QCOMPARE(m_hub.members(QStringLiteral("4242")), QList<quint32> { 5 });
        QVERIFY(!observer.events().join(QLatin1Char(' ')).contains(QLatin1String("userJoined")));
    }
};

// The moc output is included below because the Q_OBJECT class is defined in this source file and
// not in a header.
QTEST_MAIN(TestRtcHub)
#include "tst_rtchub.moc"
