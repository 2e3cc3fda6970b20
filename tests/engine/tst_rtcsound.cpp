/*
 * Runs the engine against PulseAudio and judges it largely by what is heard: recorders listen on
 * sinks for known tones, and a tone played into the microphone sink has to come back as captured
 * blocks and volume reports. One engine object serves the whole run, so cleanup() silences it and
 * clears its receiver and call log after each test. Helpers add a sink or start a second server
 * for a single test and remove it when they go out of scope. Results from other threads are
 * collected through a mutex, an atomic or blocking calls into the owning thread.
 */
#include <QFile>
#include <QMutex>
#include <QElapsedTimer>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QScopeGuard>
#include <QtTest>

#include <atomic>

#include "engine/agoraobject.h"
#include "engine/agoraplayoutdevicemanager.h"
#include "engine/agorarecordingdevicemanager.h"
#include "engine/luaudioframeobserver.h"
#include "engine/lusoundeffect.h"
#include "platform/rtc/lurtcdevicewatcher.h"
#include "platform/rtc/lurtcengine.h"
#include "support/agoraeventrecorder.h"
#include "support/testaudio.h"
#include "support/threadwakeups.h"

namespace {
const QString AppId = QStringLiteral("0123456789abcdef0123456789abcdef");

// An extra null sink for the time of one test, unloaded at the end.
class ExtraSink {
public:
    explicit ExtraSink(const QString& name)
        : m_name(name)
    {
        QProcess pactl;
        pactl.start(QStringLiteral("pactl"),
            { QStringLiteral("load-module"), QStringLiteral("module-null-sink"), QStringLiteral("sink_name=") + name,
                QStringLiteral("sink_properties=device.description=") + name + QStringLiteral("Desc") });
        pactl.waitForFinished(10000);
        // On success pactl prints the index of the new module, which is what unloading needs. On
        // failure nothing is printed here, the index stays empty and loaded() is false.
        m_module = QString::fromLatin1(pactl.readAllStandardOutput()).trimmed();
    }
    ~ExtraSink() { unload(); }
    // May be called more than once: the index is cleared, so the destructor does nothing after a
    // test has unloaded the sink early.
    void unload()
    {
        if (m_module.isEmpty())
            return;
        QProcess::execute(QStringLiteral("pactl"), { QStringLiteral("unload-module"), m_module });
        m_module.clear();
    }
    bool loaded() const { return !m_module.isEmpty(); }
    QString name() const { return m_name; }

private:
    QString m_name;
    QString m_module;
};

// A sound server of the test's own, on a socket in the given folder, with one null sink
// (lu_private); stopped when the object goes.
class PrivateSoundServer {
public:
    // Only prepares the environment; nothing runs until start(). The address is valid as text
    // before that, which lets a test point a client at a server that is not there yet.
    explicit PrivateSoundServer(const QString& folder)
        : m_folder(folder)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Its own runtime folder, so that it does not take the test server's for its own.
        environment.insert(QStringLiteral("PULSE_RUNTIME_PATH"), folder);
        environment.insert(QStringLiteral("PULSE_SERVER"), address());
        m_daemon.setProcessEnvironment(environment);
        m_daemon.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    }
    // Asks the daemon to end, and kills it if it is still there after five seconds. The folder
    // with its socket must outlive this object, so declare the folder first.
    ~PrivateSoundServer()
    {
        if (m_daemon.state() == QProcess::NotRunning)
            return;
        m_daemon.terminate();
        if (!m_daemon.waitForFinished(5000)) {
            m_daemon.kill();
            m_daemon.waitForFinished(5000);
        }
    }
    QString socket() const { return m_folder + QStringLiteral("/native"); }
    QString address() const { return QStringLiteral("unix:") + socket(); }
    bool start()
    {
        // With -n no default configuration is loaded, so the two modules given here are the only
        // ones. Staying in the foreground keeps the daemon a child that m_daemon can watch and
        // stop, and the idle and exit options keep it up while no client is connected.
        m_daemon.start(QStringLiteral("pulseaudio"),
            { QStringLiteral("-n"), QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
                QStringLiteral("--disallow-exit"), QStringLiteral("--use-pid-file=no"),
                QStringLiteral("--log-target=stderr"), QStringLiteral("--log-level=error"),
                QStringLiteral("--load=module-native-protocol-unix auth-anonymous=1 socket=") + socket(),
                QStringLiteral("--load=module-null-sink sink_name=lu_private") });
        if (!m_daemon.waitForStarted(5000))
            return false;
        QElapsedTimer waited;
        waited.start();
        // Up once its socket answers.
        while (waited.elapsed() < 10000 && m_daemon.state() == QProcess::Running) {
            // A started process does not yet accept clients, so a real request is the test. The
            // loop also gives up as soon as the daemon has died, without using up the ten seconds.
            if (pactl({ QStringLiteral("info") }))
                return true;
            QThread::msleep(50);
        }
        return false;
    }
    // Talks to this server whatever the test process has in its own PULSE_SERVER. The exit code
    // means something only after a normal exit, so that is checked before it.
    bool pactl(const QStringList& arguments)
    {
        QProcess tool;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("PULSE_SERVER"), address());
        tool.setProcessEnvironment(environment);
        tool.start(QStringLiteral("pactl"), arguments);
        return tool.waitForFinished(10000) && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
    }

private:
    QString m_folder;
    QProcess m_daemon;
};

// Whether the newest milliseconds of a recording (there must be that much) hold no trace of the tone.
bool quietTail(const LuMonitorRecorder& recorder, double hz, int milliseconds)
{
    const QByteArray samples = recorder.samples();
    // Two bytes for each 16-bit mono sample: at a rate of 16000, 500 ms are 8000 samples or 16000
    // bytes. A shorter recording gives false, so a retried check goes on waiting and does not take
    // missing sound for silence.
    const int bytes = milliseconds * LuMonitorRecorder::s_sampleRate / 1000 * 2;
    return samples.size() >= bytes
        && !LuTestAudio::containsTone(samples.right(bytes), LuMonitorRecorder::s_sampleRate, hz);
}

// Records what the observer hands on, on the thread it arrives on.
class BlockSink : public QObject {
    Q_OBJECT
public:
    // These four belong to the thread the object lives on, where onBlock() fills them. There is no
    // lock, so while blocks may still arrive they are read through a blocking call into that
    // thread.
    QByteArray samples;
    QList<int> states;
    QList<int> sizes;
    QSet<QThread*> threads;
public slots:
    void onBlock(const QByteArray& block, int state)
    {
        samples.append(block);
        states.append(state);
        sizes.append(block.size());
        threads.insert(QThread::currentThread());
    }
};
} // namespace

// The engine's sound with a real PulseAudio server: sound effects heard on the selected speaker,
// the microphone captured for the raw-audio observer and the volume reports, device lists of the
// PulseAudio realm, hot-plugged devices.
class TestRtcSound : public QObject {
    Q_OBJECT

private:
    AgoraObject* wrapper() { return AgoraObject::Instance(); }
    LuRtcEngine* engine() { return wrapper()->GetRtcEngine(); }

private slots:
    void initTestCase()
    {
        if (!LuTestAudio::available())
            QSKIP("no test sound server");
        QSettings settings(QStringLiteral("LuServer.ini"), QSettings::IniFormat);
        // The hub test stores an address under the same key, so the key is overwritten before the
        // engine object is created.
        settings.setValue(QStringLiteral("ReleaseServerInfo/serverRtc"), QString());
        QVERIFY(AgoraObject::Instance(AppId));
    }

    void cleanupTestCase() { AgoraObject::destroyInstance(); }

    // A sound left playing would be heard in the next test's recording. The receivers are locals
    // of the tests and are gone by now, and the call log has to be empty for the tests that count
    // or search its entries.
    void cleanup()
    {
        LuSoundEffect::stop();
        wrapper()->SetEventReceiver(nullptr);
        LuRtcEngine::clearCalls();
    }

    // Each effect is its own tone, so the one heard tells which file played.
    void soundEffects_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<double>("hz");
        QTest::addColumn<double>("other");
        const double tones[] = { 450, 600, 750, 900, 1050, 1200, 1350, 1500, 1650, 1800, 1950 };
        // The second tone is the next effect's, and the last row wraps around to the first: effect
        // 1 expects 450 Hz and not 600, effect 11 expects 1950 Hz and not 450.
        for (int i = 0; i < 11; ++i)
            QTest::addRow("effect %d", i + 1) << i + 1 << tones[i] << tones[(i + 1) % 11];
    }
    void soundEffects()
    {
        QFETCH(int, number);
        QFETCH(double, hz);
        QFETCH(double, other);
        LuMonitorRecorder speaker;
        QVERIFY(speaker.start());
        LuSoundEffect::play(number);
        QVERIFY(speaker.waitForTone(hz, 5000));
        QVERIFY(!LuTestAudio::containsTone(speaker.samples(), LuMonitorRecorder::s_sampleRate, other));
        // The log must name the file exactly once, so an effect that was started twice fails even
        // though it sounds right.
        QVERIFY(LuRtcEngine::calls().filter(LuSoundEffect::fileName(number)).size() == 1);
    }

    void effectOutsideTheTablePlaysNothing_data()
    {
        QTest::addColumn<int>("number");
        QTest::newRow("0") << 0;
        QTest::newRow("12") << 12;
        QTest::newRow("negative") << -3;
    }
    // Judged by the engine's call log and not by listening. It relies on cleanup() having emptied
    // the log after the row before.
    void effectOutsideTheTablePlaysNothing()
    {
        QFETCH(int, number);
        LuSoundEffect::play(number);
        QVERIFY(!std::any_of(LuRtcEngine::calls().cbegin(), LuRtcEngine::calls().cend(),
            [](const QString& call) { return call.contains(QLatin1String("start_file_as_playout")); }));
    }

    void stopEndsTheSound()
    {
        QTemporaryDir dir;
        // Spaces, quotes and a backslash in the name: the tone is heard only if the path gets
        // through to the player unchanged.
        const QString path = dir.filePath(QStringLiteral("long \"tone\" \\ 700.wav"));
        QVERIFY(LuTestAudio::writeWav(path, LuTestAudio::sineTone(700, 6000)));
        LuMonitorRecorder speaker;
        QVERIFY(speaker.start());
        LuSoundEffect::playFile(0, path);
        QVERIFY(speaker.waitForTone(700, 5000));
        LuSoundEffect::stop();
        // The file lasts six seconds: only the stop silences it this soon.
        QTRY_VERIFY_WITH_TIMEOUT(quietTail(speaker, 700, 500), 3000);
    }

    void deviceLists()
    {
        AgoraRecordingDeviceManager microphones;
        QVERIFY(microphones.Create(engine()));
        QStringList ids;
        QString name;
        QString id;
        for (int i = 0; i < microphones.GetDeviceCount(); ++i) {
            QVERIFY(microphones.GetDevice(i, name, id));
            ids.append(id);
            // The name is compared only when the microphone turns up. That it is there at all is
            // settled by the check of the first id after the loop, where an empty list gives an
            // empty id.
            if (id == LuTestAudio::microphoneSource())
                QCOMPARE(name, QStringLiteral("LuMicrophone"));
        }
        // The default microphone first; monitors of speakers are no microphones.
        QVERIFY2(ids.value(0) == LuTestAudio::microphoneSource(), qPrintable(ids.join(QLatin1Char(','))));
        QVERIFY(ids.filter(QStringLiteral(".monitor")).isEmpty());

        AgoraPlayoutDeviceManager speakers;
        QVERIFY(speakers.Create(engine()));
        QVERIFY(speakers.GetDevice(0, name, id));
        QCOMPARE(id, LuTestAudio::speakerSink());
        QCOMPARE(name, QStringLiteral("LuSpeaker"));
        QCOMPARE(speakers.GetCurDeviceId(), LuTestAudio::speakerSink());
    }

    // A speaker plugged in and out is reported within the polling interval.
    void hotPlug()
    {
        AgoraEventRecorder recorder;
        wrapper()->SetEventReceiver(&recorder);
        // The process id keeps runs that share a sound server from using the same sink name.
        const QString name = QStringLiteral("lu_hotplug_%1").arg(QCoreApplication::applicationPid());
        ExtraSink sink(name);
        QVERIFY(sink.loaded());
        QVERIFY(recorder.waitFor(
            1012, [&](const auto& e) { return e.text == name.toUtf8() && e.second == 0 && e.value == 1; }, 5000));
        // Unloaded while the recorder is still attached. In these reports the text is the sink's
        // name and not its description, the second number is 0 for a speaker, and the value goes
        // from 1 when it comes to 8 when it is gone.
        sink.unload();
        QVERIFY(recorder.waitFor(
            1012, [&](const auto& e) { return e.text == name.toUtf8() && e.second == 0 && e.value == 8; }, 5000));
        // Its monitor never shows up as a microphone.
        QVERIFY(std::none_of(recorder.entries().cbegin(), recorder.entries().cend(),
            [](const auto& e) { return e.second == 1 && e.text.endsWith(".monitor"); }));
    }

    // Left alone, the device watch sleeps: while nothing changes it reads no device list and its
    // threads hardly wake, with a sound server as without one (where it tries to reach one again now
    // and then). What changes afterwards is still reported: a sink that comes, a server that starts
    // late, a camera node that appears.
    void watcherSleepsUntilSomethingChanges_data()
    {
        QTest::addColumn<bool>("server");
        QTest::newRow("sound server") << true;
        QTest::newRow("no sound server") << false;
    }
    void watcherSleepsUntilSomethingChanges()
    {
        QFETCH(bool, server);
        QTemporaryDir folder;
        QTemporaryDir cameras;
        // Made in both rows, because its address is needed even when nothing is started behind it.
        PrivateSoundServer pulse(folder.path());
        if (server)
            QVERIFY(pulse.start());
        const QByteArray testServer = qgetenv("PULSE_SERVER");
        qputenv("PULSE_SERVER", pulse.address().toUtf8());
        LuRtcDeviceWatcher::setCameraFolder(cameras.path());
        // Guards run in reverse order, also when a check returns early: the watcher's thread is
        // stopped first, then the environment and camera folder are put back, and only then do the
        // server and the temporary folders go.
        const auto restore = qScopeGuard([&testServer] {
            qputenv("PULSE_SERVER", testServer);
            LuRtcDeviceWatcher::setCameraFolder(QStringLiteral("/dev"));
        });

        // Taken before the watcher exists, so threads the engine already runs are left out of the
        // count, whatever their names.
        const QMap<qint64, QString> before = LuThreadWakeups::threads();
        QThread thread;
        // Set before the start, since Qt passes the name to the system then. Linux keeps 15
        // characters of a thread name and this one has 13, so it can be looked up whole.
        thread.setObjectName(QStringLiteral("lu-watch-test"));
        auto* watcher = new LuRtcDeviceWatcher;
        // The callback may run on another thread than the test, so the list of changes is touched
        // only under this lock.
        QMutex mutex;
        QStringList changes;
        watcher->setChangeCallback([&](LuRtcDeviceWatcher::Kind kind, const QString& id, int state) {
            QMutexLocker locker(&mutex);
            changes.append(QStringLiteral("%1 %2 %3").arg(kind).arg(id).arg(state));
        });
        const auto reported = [&](const QString& change) {
            QMutexLocker locker(&mutex);
            return changes.contains(change);
        };
        watcher->moveToThread(&thread);
        connect(&thread, &QThread::finished, watcher, &QObject::deleteLater);
        thread.start();
        // The watcher has to be stopped on its own thread while that thread's event loop still
        // runs: after quit() the blocking call would find nobody to answer it. The watcher is
        // deleted when the thread finishes.
        const auto stop = qScopeGuard([&thread, watcher] {
            QMetaObject::invokeMethod(
                watcher, [watcher] { watcher->stop(); }, Qt::BlockingQueuedConnection);
            thread.quit();
            thread.wait();
        });
        // Queued, so that start() runs on the watcher's thread and not on the test's.
        QMetaObject::invokeMethod(
            watcher, [watcher] { watcher->start(); }, Qt::QueuedConnection);
        QTRY_VERIFY(watcher->serverQueries() >= 1 && watcher->cameraReads() >= 1);
        QTRY_COMPARE(watcher->serverConnected(), server);
        // The connection's own first reading of the lists.
        QTRY_VERIFY(watcher->serverQueries() >= (server ? 2 : 1));
        // Lets late start-up work settle before the counters below are taken as the resting state.
        QTest::qWait(300);

        const QList<qint64> threads = LuThreadWakeups::newThreads(before, QStringLiteral("lu-watch-test"))
            + LuThreadWakeups::newThreads(before, QStringLiteral("lu-rtc-pulse"));
        // One thread of each name is expected. A missing one would make the wake-up count too low
        // and the check meaningless.
        QCOMPARE(threads.size(), 2);
        const int queries = watcher->serverQueries();
        const int cameraReads = watcher->cameraReads();
        const qint64 wakeups = LuThreadWakeups::wakeups(threads);
        QTest::qWait(3000);
        QCOMPARE(watcher->serverQueries(), queries);
        QCOMPARE(watcher->cameraReads(), cameraReads);
        const qint64 woken = LuThreadWakeups::wakeups(threads) - wakeups;
        // Six wake-ups in three seconds for both threads together, that is two a second at most.
        // The two counters above must not have moved at all.
        QVERIFY2(woken <= 6, qPrintable(QStringLiteral("%1 wake-ups in 3 s").arg(woken)));

        if (server) {
            // Loaded into the private server, which is the one this watcher is connected to. The
            // expected text is kind, id and state as the callback joins them.
            QVERIFY(pulse.pactl({ QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
                QStringLiteral("sink_name=lu_late") }));
            QTRY_VERIFY(reported(QStringLiteral("1 lu_late 1")));
        } else {
            // Found by the next try, a few seconds on.
            QVERIFY(pulse.start());
            QTRY_VERIFY_WITH_TIMEOUT(reported(QStringLiteral("1 lu_private 1")), 20000);
            QVERIFY(watcher->serverConnected());
        }
        // An empty ordinary file is enough, as only a new reading of the folder is asked for and
        // not a report of a camera.
        QFile node(cameras.filePath(QStringLiteral("video7")));
        QVERIFY(node.open(QIODevice::WriteOnly));
        node.close();
        QTRY_VERIFY(watcher->cameraReads() > cameraReads);
    }

    // Sound goes to the speaker selected, and only there; the speaker test loops its file.
    void selectedSpeaker()
    {
        ExtraSink headphones(QStringLiteral("lu_headphones_%1").arg(QCoreApplication::applicationPid()));
        QVERIFY(headphones.loaded());
        AgoraPlayoutDeviceManager speakers;
        // The new sink may not be listed at once, so building the list and choosing from it are
        // tried again together.
        QTRY_VERIFY_WITH_TIMEOUT(speakers.Create(engine()) && speakers.SetCurDevice(headphones.name()), 5000);

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("test.wav"));
        // The file is only 300 ms long, so a tone heard for longer can come only from repeating
        // it.
        QVERIFY(LuTestAudio::writeWav(path, LuTestAudio::sineTone(1000, 300)));
        LuMonitorRecorder onHeadphones;
        LuMonitorRecorder onSpeaker;
        QVERIFY(onHeadphones.start(headphones.name()));
        QVERIFY(onSpeaker.start());
        speakers.TestSpeaker(path, true);
        QVERIFY(onHeadphones.waitForTone(1000, 5000));
        // Still playing well past the file's length.
        onHeadphones.clear();
        QVERIFY(onHeadphones.waitForTone(1000, 3000));
        QVERIFY(!LuTestAudio::containsTone(onSpeaker.samples(), LuMonitorRecorder::s_sampleRate, 1000));
        speakers.TestSpeaker(path, false);
        onHeadphones.clear();
        // After the clear a full second has to be recorded before this can pass, and that second
        // must be free of the tone.
        QTRY_VERIFY_WITH_TIMEOUT(quietTail(onHeadphones, 1000, 1000), 4000);
        // The engine is shared with the tests that follow, and the extra sink disappears at the
        // end of this one.
        QVERIFY(speakers.SetCurDevice(LuTestAudio::speakerSink()));
    }

    // The microphone is captured at 16 kHz mono: 640-byte blocks reach the observer's listener on
    // its own thread, and the volume reports follow the real level.
    void captureAndVolume()
    {
        AgoraEventRecorder recorder;
        wrapper()->SetEventReceiver(&recorder);
        LuAudioFrameObserver observer;
        QThread evaluatorThread;
        evaluatorThread.start();
        // Destroying a QThread that still runs aborts the program, so it is stopped on early
        // returns as well.
        auto stopThread = qScopeGuard([&] {
            evaluatorThread.quit();
            evaluatorThread.wait();
        });
        BlockSink sink;
        sink.moveToThread(&evaluatorThread);
        connect(
            &observer, &LuAudioFrameObserver::onRecordAudioSignal, &sink, &BlockSink::onBlock, Qt::QueuedConnection);
        // The thread the first block is emitted on (the end block comes from the GUI thread).
        std::atomic<QThread*> emittedOn { nullptr };
        connect(
            &observer, &LuAudioFrameObserver::onRecordAudioSignal, this,
            [&emittedOn](const QByteArray&, int) {
                QThread* expected = nullptr;
                // Succeeds only while the value is still null, so the first block's thread is kept
                // and later emissions change nothing. The direct connection makes this run on the
                // emitting thread.
                emittedOn.compare_exchange_strong(expected, QThread::currentThread());
            },
            Qt::DirectConnection);

        QCOMPARE(wrapper()->RegisterAudioFrameObserver(&observer), 0);
        QCOMPARE(wrapper()->EnableAudioVolumeIndication(200, 3), 0);
        QVERIFY(wrapper()->JoinChannel(QStringLiteral("sound-check"), 5));
        QVERIFY(recorder.waitFor(1001));
        // Quiet room first.
        QVERIFY(recorder.waitFor(1008, [](const auto& e) { return e.speakers.size() == 1 && e.speakers[0].uid == 0; }));
        // The latest report must be below 60 in the quiet room, while the tone later has to push
        // the value above 180. A constant level could not pass both.
        const int quiet = recorder.entriesOf(1008).last().value;
        QVERIFY2(quiet < 60, qPrintable(QString::number(quiet)));

        observer.resetRecording();
        QProcess* tone
            = LuTestAudio::play(LuTestAudio::sineTone(1100, 1500), 16000, LuTestAudio::microphoneSink(), this);
        QVERIFY(tone);
        QVERIFY(recorder.waitFor(1008, [](const auto& e) { return e.value > 180 && e.speakers[0].volume > 180; }));
        tone->waitForFinished(5000);
        bool heard = false;
        // The search runs on the sink's own thread, where the samples are being appended, and the
        // comma expression then yields its result. The outer parentheses keep the commas from
        // splitting the macro's arguments.
        QTRY_VERIFY_WITH_TIMEOUT(
            (QMetaObject::invokeMethod(
                 &sink, [&sink, &heard] { heard = LuTestAudio::containsTone(sink.samples, 16000, 1100); },
                 Qt::BlockingQueuedConnection),
                heard),
            5000);
        observer.stopRecording();
        QCOMPARE(wrapper()->RegisterAudioFrameObserver(nullptr), 0);
        wrapper()->LeaveChannel();

        QList<int> states;
        QList<int> sizes;
        QSet<QThread*> threads;
        // The copies are made on the sink's thread, behind the blocks already queued for it, and
        // the blocking call returns only once they are complete.
        QMetaObject::invokeMethod(
            &sink,
            [&] {
                states = sink.states;
                sizes = sink.sizes;
                threads = sink.threads;
            },
            Qt::BlockingQueuedConnection);
        QVERIFY(emittedOn.load() && emittedOn.load() != QThread::currentThread());
        QCOMPARE(threads, QSet<QThread*> { &evaluatorThread });
        // Each try fetches the states afresh until the end block, state 4, has come through the
        // queue. The sizes and threads stay as first copied.
        QTRY_COMPARE_WITH_TIMEOUT((QMetaObject::invokeMethod(
                                       &sink, [&] { states = sink.states; }, Qt::BlockingQueuedConnection),
                                      states.last()),
            4, 3000);
        QCOMPARE(states.first(), 1);
        // Leaves out the first and the last: for states 1, 2, 2, 4 it checks the two in the
        // middle.
        for (int i = 1; i + 1 < states.size(); ++i)
            QCOMPARE(states.at(i), 2);
        // 640 bytes are 320 samples of two bytes, or 20 ms at 16 kHz. The last block is exempt
        // from this size.
        for (int i = 0; i + 1 < sizes.size(); ++i)
            QCOMPARE(sizes.at(i), 640);
    }
};

// The moc output included below also serves BlockSink, the second Q_OBJECT class defined in this
// source file.
QTEST_MAIN(TestRtcSound)
#include "tst_rtcsound.moc"
