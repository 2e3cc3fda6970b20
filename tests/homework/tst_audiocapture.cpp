/*
 * Records from a test microphone through the LuAudioInputController singleton and checks the MP3
 * file, the score, the stop time and who is told. A test opens the input, sets owner, evaluation,
 * MP3 path and count-down, then starts the capture; an encoder and an evaluator work on two
 * threads of their own, and their results return as signals that OwnerSignals sorts by owner. The
 * controller, the threads and the speech kit's state are shared, so cleanup cancels what is left
 * and waits for both threads to end before the next test.
 */
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QProcess>
#include <QSignalSpy>
#include <QThread>
#include <QWidget>
#include <QtTest>

#include "live/luskegnevaluation.h"
#include "core/lupathmanager.h"
#include "core/threadmanager.h"
#include "homework/luaudioinputcontroller.h"
#include "homework/lump3encoder.h"
#include "platform/speech/luspeechkit.h"
#include "support/testaudio.h"
#include "support/testmp3.h"

namespace {
// What the controller told one owner.
struct OwnerSignals {
    // The controller signals for whichever owner is concerned, so the lambdas keep what names this
    // one. With context as the receiver, signals emitted on a worker thread are queued to the
    // test's thread, and the connections end with this object, so the captured pointer cannot
    // dangle.
    explicit OwnerSignals(QWidget* owner)
        : owner(owner)
    {
        LuAudioInputController* controller = LuAudioInputController::instance();
        QObject::connect(controller, &LuAudioInputController::audioCaptureStopped, &context, [this](QWidget* w) {
            if (w == this->owner)
                stoppedAfterMs = clock.elapsed();
        });
        QObject::connect(controller, &LuAudioInputController::signalEvaluationScore, &context,
            [this](QWidget* w, bool ok, float score) {
                if (w == this->owner)
                    scores.append({ ok, score, clock.elapsed() });
            });
        QObject::connect(
            controller, &LuAudioInputController::signalEncoderComplete, &context, [this](QWidget* w, bool ok) {
                if (w == this->owner)
                    encoded.append(ok);
            });
        // Counts stops whatever owner they name, even none, so a test can show that no stop was
        // announced at all, or just one.
        QObject::connect(controller, &LuAudioInputController::audioCaptureStopped, &context, [this] { ++anyStopped; });
        clock.start();
    }
    struct Score {
        bool ok;
        float score;
        qint64 atMs;
    };
    QWidget* owner;
    QObject context;
    QElapsedTimer clock;
    qint64 stoppedAfterMs = -1;
    int anyStopped = 0;
    QList<Score> scores;
    QList<bool> encoded;
};

// The test functions use different numbers, so one cannot mistake another's file for its own;
// cancelledRecordingStaysApart uses one number twice on purpose.
QString recordingPath(int question)
{
    return LuPathManager::instance()->privateTempDir() + QStringLiteral("subject%1.mp3").arg(question);
}

// One recording as the problem page makes it.
// With `clock`, that clock restarts right as the capture starts.
bool startRecording(QWidget* owner, int seconds, const QString& path, int questionType = 3,
    const QString& answer = QStringLiteral("apple"), QElapsedTimer* clock = nullptr)
{
    LuAudioInputController* controller = LuAudioInputController::instance();
    if (!controller->openInput())
        return false;
    controller->setOwnerWidget(owner);
    controller->setEvaluationEnabled(true, questionType, answer);
    controller->setMp3FilePath(path);
    controller->setMp3Enabled(true);
    controller->setCountdownSeconds(seconds);
    // Restarted after the set-up, so that opening the device does not count towards the measured
    // time.
    if (clock)
        clock->restart();
    return controller->startCapture();
}

// Returns what the command printed, trimmed; for load-module that is the module's index, which
// unload-module takes later. A failure is not reported: the result is then whatever was printed,
// perhaps nothing.
QString pactl(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral("pactl"), arguments);
    process.waitForFinished(10000);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// QThread::isFinished is false for a thread that was never started as well as for a running one,
// so this turns true once both threads have run and ended.
bool threadsEnded()
{
    return ThreadManager::mp3EncodeThread()->isFinished() && ThreadManager::evaluationThread()->isFinished();
}
} // namespace

// Homework recordings from the real microphone (the test sound server's microphone feed): fan-out to
// the MP3 encoder and the speech evaluator on their worker threads, the count-down, cancelling, and
// the choice of the microphone.
class TestAudioCapture : public QObject {
    Q_OBJECT

private slots:
    // A skip here skips every test of the class. The wait gives the audio system time to list the
    // microphone.
    void initTestCase()
    {
        if (!LuTestAudio::available())
            QSKIP("no test sound server");
        QTRY_VERIFY(LuAudioInputController::hasAudioInputDevice());
    }

    // The threads have to end before the kit is reset, or a late worker could still run with the
    // wrong behaviour or write into the next test's call log.
    void cleanup()
    {
        LuAudioInputController::instance()->cancelCapture();
        LuAudioInputController::instance()->releaseInput();
        QTRY_VERIFY(threadsEnded());
        LuSpeechKit::resetBehaviour();
        LuSpeechKit::clearCalls();
    }

    // A tone played into the microphone: scored high, and an MP3 of the recorded length with the tone
    // in two equal channels. The workers run on threads 4 and 5, which end after the results.
    void toneIsRecordedAndScored()
    {
        QWidget page;
        OwnerSignals seen(&page);
        // 4 s of tone for a 2 s recording, so that it still sounds at the end despite the time the
        // set-up takes.
        QProcess* tone
            = LuTestAudio::play(LuTestAudio::sineTone(880, 4000), 16000, LuTestAudio::microphoneSink(), this);
        QVERIFY(tone);
        LuAudioInputController* controller = LuAudioInputController::instance();
        QVERIFY(controller->openInput());
        controller->setOwnerWidget(&page);
        controller->setEvaluationEnabled(true, 3, QStringLiteral("apple"));
        controller->setMp3FilePath(recordingPath(1));
        controller->setMp3Enabled(true);
        controller->setCountdownSeconds(2);

        // A QPointer turns null when its object is deleted, which is how the test sees later that
        // both workers are gone.
        QPointer<LuMp3Encoder> encoder = controller->encoder();
        QPointer<LuSkegnEvaluation> evaluator = controller->evaluator();
        QVERIFY(encoder && evaluator);
        QCOMPARE(encoder->thread(), ThreadManager::mp3EncodeThread());
        QCOMPARE(evaluator->thread(), ThreadManager::evaluationThread());
        QVERIFY(ThreadManager::mp3EncodeThread()->isRunning() && ThreadManager::evaluationThread()->isRunning());
        QThread* encodedOn = nullptr;
        QThread* scoredOn = nullptr;
        // A direct connection runs the lambda on the emitting thread; an automatic one would queue
        // it to the test's thread and report that thread instead.
        connect(
            encoder, &LuMp3Encoder::signalAudioRecorderComplete, this, [&] { encodedOn = QThread::currentThread(); },
            Qt::DirectConnection);
        connect(
            evaluator, &LuSkegnEvaluation::evaluationFinished, this, [&] { scoredOn = QThread::currentThread(); },
            Qt::DirectConnection);

        seen.clock.restart();
        QVERIFY(controller->startCapture());
        QTRY_VERIFY_WITH_TIMEOUT(seen.stoppedAfterMs >= 0, 5000);
        QVERIFY2(qAbs(seen.stoppedAfterMs - 2000) < 250, qPrintable(QString::number(seen.stoppedAfterMs)));
        QTRY_COMPARE(seen.scores.size(), 1);
        QTRY_COMPARE(seen.encoded.size(), 1);
        controller->releaseInput();
        tone->waitForFinished(5000);

        QVERIFY(seen.scores[0].ok);
        QVERIFY2(seen.scores[0].score >= 4.0f, qPrintable(QString::number(double(seen.scores[0].score))));
        QVERIFY(seen.encoded[0]);
        QCOMPARE(encodedOn, ThreadManager::mp3EncodeThread());
        QCOMPARE(scoredOn, ThreadManager::evaluationThread());
        QTRY_VERIFY(threadsEnded());
        QVERIFY(!encoder && !evaluator);
        QVERIFY(!controller->encoder() && !controller->evaluator());

        // One request, stopped once, that heard the whole recording as 16 kHz mono audio.
        const QStringList calls = LuSpeechKit::calls();
        QCOMPARE(calls.filter(QStringLiteral("skegn_stop(")).size(), 1);
        const QStringList answers = calls.filter(QStringLiteral("callback("));
        QCOMPARE(answers.size(), 1);
        // Cuts the JSON out of the log entry: the prefix has 9 characters and the closing bracket
        // is 1 more, so an entry of 50 characters leaves 40, from index 9 on.
        const QString answer = answers[0].mid(9, answers[0].size() - 10);
        const int heardMs = QJsonDocument::fromJson(answer.toUtf8())
                                .object()
                                .value(QStringLiteral("result"))
                                .toObject()
                                .value(QStringLiteral("duration_ms"))
                                .toInt();
        QVERIFY2(qAbs(heardMs - 2000) < 250, qPrintable(answer));

        QFile file(recordingPath(1));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(LuTestMp3::hasVbrInfoTag(file.readAll()));
        const LuTestMp3::Decoded decoded = LuTestMp3::decode(recordingPath(1));
        QVERIFY(decoded.ok);
        QCOMPARE(decoded.sampleRate, 16000);
        QCOMPARE(decoded.channels, 2);
        QCOMPARE(decoded.channel(0), decoded.channel(1));
        // 2 s at 16000 frames a second are 32000; the margin of 4000 frames is the same 250 ms
        // that the stop time is allowed.
        QVERIFY2(qAbs(decoded.frames() - 32000) < 4000, qPrintable(QString::number(decoded.frames())));
        QVERIFY(LuTestAudio::containsTone(decoded.channel(0), 16000, 880));
    }

    void silenceScoresZero()
    {
        QWidget page;
        OwnerSignals seen(&page);
        QVERIFY(startRecording(&page, 1, recordingPath(2)));
        QTRY_COMPARE(seen.scores.size(), 1);
        QTRY_COMPARE(seen.encoded.size(), 1);
        // ok with a score of 0 means that the evaluation worked and heard no speech; one that
        // timed out, as in cancelledRecordingStaysApart, has ok false.
        QCOMPARE(seen.scores[0].ok, true);
        QCOMPARE(seen.scores[0].score, 0.0f);
        QVERIFY(seen.encoded[0]);
        const LuTestMp3::Decoded decoded = LuTestMp3::decode(recordingPath(2));
        QVERIFY(decoded.ok);
        // Compared as a level, because lossy coding need not give back exact zeros.
        QVERIFY(LuTestAudio::levelDbfs(decoded.channel(0)) < -60);
    }

    // The accepted window runs from 20 ms before the expected time to just under 1 s after it, so
    // 980 to 1999 ms for the first two rows.
    void countdown_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<int>("expectedMs");
        QTest::newRow("0 counts as 1") << 0 << 1000;
        QTest::newRow("-3 counts as 1") << -3 << 1000;
        QTest::newRow("3") << 3 << 3000;
    }
    void countdown()
    {
        QFETCH(int, seconds);
        QFETCH(int, expectedMs);
        QWidget page;
        OwnerSignals seen(&page);
        QVERIFY(startRecording(&page, seconds, recordingPath(3), 3, QStringLiteral("apple"), &seen.clock));
        QTRY_VERIFY_WITH_TIMEOUT(seen.stoppedAfterMs >= 0, 8000);
        // A timer is never early; on a busy machine it may be late.
        QVERIFY2(seen.stoppedAfterMs >= expectedMs - 20 && seen.stoppedAfterMs < expectedMs + 1000,
            qPrintable(QString::number(seen.stoppedAfterMs)));
        // A second stop does nothing.
        LuAudioInputController::instance()->stopCapture();
        // Waiting for the encoder also leaves time for a stop signal from the second call to
        // arrive before the count is read.
        QTRY_COMPARE(seen.encoded.size(), 1);
        QCOMPARE(seen.anyStopped, 1);
    }

    // Cancelled while capturing: the workers get their end blocks and finish, their threads end, and
    // the former owner hears nothing.
    void cancelWhileCapturing()
    {
        QWidget page;
        OwnerSignals seen(&page);
        QVERIFY(startRecording(&page, 3, recordingPath(4)));
        QPointer<LuMp3Encoder> encoder = LuAudioInputController::instance()->encoder();
        QPointer<LuSkegnEvaluation> evaluator = LuAudioInputController::instance()->evaluator();
        // The spies have to be attached before the cancel, while the workers exist. They keep
        // their counts after the senders are gone, and are read once both threads have ended, when
        // nothing can add to them.
        QSignalSpy encoded(encoder.data(), &LuMp3Encoder::signalAudioRecorderComplete);
        QSignalSpy scored(evaluator.data(), &LuSkegnEvaluation::evaluationFinished);
        // The file has to exist before the cancel; otherwise its absence at the end would prove
        // nothing.
        QTRY_VERIFY(QFile::exists(recordingPath(4)));
        LuAudioInputController::instance()->cancelCapture();
        QVERIFY(!LuAudioInputController::instance()->ownerWidget());
        QTRY_VERIFY(threadsEnded());
        QCOMPARE(encoded.count(), 1);
        QCOMPARE(scored.count(), 1);
        QVERIFY(!encoder && !evaluator);
        QCOMPARE(seen.anyStopped, 0);
        QVERIFY(seen.scores.isEmpty() && seen.encoded.isEmpty());
        // Nobody hears of the recording again, so its file goes too.
        QVERIFY(!QFile::exists(recordingPath(4)));
    }

    // A cancelled recording whose evaluation answers late, while the next recording runs on the same
    // path: the late answer reaches nobody, the new recording's workers are untouched by the old ones'
    // end, and the file is the new recording's.
    void cancelledRecordingStaysApart()
    {
        // With no answer from the kit, each evaluation ends by its time-out. That puts the first
        // one's result about 1 s after the cancel, inside the second recording's 2 s, and the
        // second one's about 0.5 s after its own stop.
        LuSpeechKit::setBehaviour(LuSpeechKit::Behaviour::NeverAnswer);
        QWidget first;
        QWidget second;
        OwnerSignals firstSeen(&first);
        OwnerSignals secondSeen(&second);
        QVERIFY(startRecording(&first, 3, recordingPath(5)));
        // Queued by name, so that it runs on the evaluator's own thread; the type in Q_ARG has to
        // match the method's parameter.
        QMetaObject::invokeMethod(LuAudioInputController::instance()->evaluator(), "setAnswerTimeout",
            Qt::QueuedConnection, Q_ARG(int, 1000));
        QTRY_VERIFY(QFile::exists(recordingPath(5)));
        LuAudioInputController::instance()->cancelCapture();

        QProcess* tone
            = LuTestAudio::play(LuTestAudio::sineTone(660, 3500), 16000, LuTestAudio::microphoneSink(), this);
        QVERIFY(tone);
        secondSeen.clock.restart();
        QVERIFY(startRecording(&second, 2, recordingPath(5)));
        QMetaObject::invokeMethod(
            LuAudioInputController::instance()->evaluator(), "setAnswerTimeout", Qt::QueuedConnection, Q_ARG(int, 500));
        QTRY_VERIFY_WITH_TIMEOUT(secondSeen.stoppedAfterMs >= 0, 5000);
        QTRY_COMPARE(secondSeen.scores.size(), 1);
        QTRY_COMPARE(secondSeen.encoded.size(), 1);
        QTRY_VERIFY(threadsEnded());
        tone->waitForFinished(5000);

        // The second owner's only answer is its own, after its capture and the time-out.
        QVERIFY(secondSeen.scores[0].atMs >= secondSeen.stoppedAfterMs + 400);
        QCOMPARE(secondSeen.scores[0].ok, false);
        // The time-out fails only the score; the MP3 is complete all the same.
        QVERIFY(secondSeen.encoded[0]);
        QVERIFY(firstSeen.scores.isEmpty() && firstSeen.encoded.isEmpty());
        const LuTestMp3::Decoded decoded = LuTestMp3::decode(recordingPath(5));
        QVERIFY(decoded.ok);
        QVERIFY2(qAbs(decoded.frames() - 32000) < 4000, qPrintable(QString::number(decoded.frames())));
        QVERIFY(LuTestAudio::containsTone(decoded.channel(0), 16000, 660));
    }

    void questionTypes_data()
    {
        QTest::addColumn<int>("questionType");
        QTest::addColumn<QString>("coreType");
        QTest::newRow("3 word") << 3 << QStringLiteral("word.eval");
        QTest::newRow("4 sentence") << 4 << QStringLiteral("sent.eval");
        QTest::newRow("5 paragraph") << 5 << QStringLiteral("para.eval");
    }
    void questionTypes()
    {
        QFETCH(int, questionType);
        QFETCH(QString, coreType);
        QWidget page;
        OwnerSignals seen(&page);
        QVERIFY(startRecording(&page, 1, recordingPath(6), questionType, QStringLiteral("hello")));
        // The score is enough to wait for, since the request must have been started by then;
        // cleanup waits for the encoder.
        QTRY_COMPARE(seen.scores.size(), 1);
        const QStringList starts = LuSpeechKit::calls().filter(QStringLiteral("skegn_start("));
        QCOMPARE(starts.size(), 1);
        QVERIFY2(starts[0].contains(QStringLiteral("\"coreType\": \"%1\"").arg(coreType)), qPrintable(starts[0]));
    }

    // The microphone is the default input at the time the recording opens it.
    void followsTheDefaultInput()
    {
        // The remapped source makes this count as a microphone: the monitor of a sink alone is not
        // taken for one, as noMicrophone shows.
        const QString sinkModule = pactl({ QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
            QStringLiteral("sink_name=lu_mic2_sink") });
        const QString sourceModule = pactl({ QStringLiteral("load-module"), QStringLiteral("module-remap-source"),
            QStringLiteral("master=lu_mic2_sink.monitor"), QStringLiteral("source_name=lu_mic2") });
        // Runs after a failed check too, and undoes the set-up in reverse: first the default, then
        // the source, then the sink it reads from.
        auto restore = qScopeGuard([&] {
            pactl({ QStringLiteral("set-default-source"), LuTestAudio::microphoneSource() });
            pactl({ QStringLiteral("unload-module"), sourceModule });
            pactl({ QStringLiteral("unload-module"), sinkModule });
        });
        LuAudioInputController::instance(); // made while lu_mic is the default
        pactl({ QStringLiteral("set-default-source"), QStringLiteral("lu_mic2") });
        // Qt learns of the new default with a delay, and a recording opened too early could still
        // get the old microphone.
        QTRY_COMPARE(QAudioDeviceInfo::defaultInputDevice().deviceName(), QStringLiteral("lu_mic2"));

        // Different tones tell the microphones apart: 440 Hz in the recording means the new
        // default was used, 880 Hz the old one. At 8 s they outlast a warm-up of up to 6 s and the
        // recording of 1 s.
        QProcess* other
            = LuTestAudio::play(LuTestAudio::sineTone(880, 8000), 16000, LuTestAudio::microphoneSink(), this);
        QProcess* chosen
            = LuTestAudio::play(LuTestAudio::sineTone(440, 8000), 16000, QStringLiteral("lu_mic2_sink"), this);
        QVERIFY(other && chosen);
        // A new sink's first listener waits for its sound; the recording starts once it flows.
        LuMonitorRecorder warmUp;
        QVERIFY(warmUp.startSource(QStringLiteral("lu_mic2")));
        QVERIFY(warmUp.waitForTone(440, 6000));
        warmUp.stop();
        QWidget page;
        OwnerSignals seen(&page);
        QVERIFY(startRecording(&page, 1, recordingPath(7)));
        QTRY_COMPARE(seen.encoded.size(), 1);
        other->kill();
        chosen->kill();
        other->waitForFinished(5000);
        chosen->waitForFinished(5000);
        const LuTestMp3::Decoded decoded = LuTestMp3::decode(recordingPath(7));
        QVERIFY(LuTestAudio::containsTone(decoded.channel(0), 16000, 440));
        QVERIFY(!LuTestAudio::containsTone(decoded.channel(0), 16000, 880));
    }

    // Without a microphone (only the speakers' monitors are inputs) nothing is opened.
    void noMicrophone()
    {
        LuMicrophoneUnplugged microphone;
        QVERIFY(microphone.unplugged());
        // The loss reaches Qt's device list with a delay, so openInput is tried only once the list
        // shows no microphone.
        QTRY_VERIFY(!LuAudioInputController::hasAudioInputDevice());
        QVERIFY(!LuAudioInputController::instance()->openInput());
        QVERIFY(microphone.plugIn());
        QVERIFY(LuAudioInputController::instance()->openInput());
    }
};

// The owners are QWidgets, so the tests need a full QApplication with a GUI platform.
QTEST_MAIN(TestAudioCapture)
#include "tst_audiocapture.moc"
