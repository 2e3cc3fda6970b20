/*
 * Feeds audio to the speech evaluator on a worker thread and checks what it sends to the speech
 * kit and what it answers. A test initialises the engine, sets the text, then sends a first block
 * with status 1, further blocks with 2 and an empty end block with 4; the answer arrives as
 * evaluationFinished(ok, score) in the spy. The kit is controlled through LuSpeechKit, which
 * selects its behaviour and logs its calls. That behaviour, the log and LuServer.ini outlive a
 * single test, so cleanup() resets them after each row.
 */
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QSignalSpy>
#include <QThread>
#include <QtTest>

#include "live/luskegnevaluation.h"
#include "platform/speech/luspeechkit.h"
#include "platform/speech/skegn.h"
#include "support/testaudio.h"

namespace {
// An evaluator on a thread of its own, driven as its owners drive it: every call queued to its thread.
// The blocking variants return once the evaluator has handled the call.
class EvaluatorFixture {
public:
    // The evaluator is made without a parent, since Qt does not move an object with a parent to
    // another thread. The thread is already running, so the blocking calls below find an event
    // loop to handle them.
    EvaluatorFixture()
    {
        thread.start();
        evaluator = new LuSkegnEvaluation;
        evaluator->moveToThread(&thread);
        spy.reset(new QSignalSpy(evaluator, &LuSkegnEvaluation::evaluationFinished));
    }
    // The evaluator is deleted on its own thread, so no event of its own can be running meanwhile.
    // This must come before quit(): without an event loop the blocking call would never return.
    // Waiting for the end is needed because a QThread must not be destroyed while it runs.
    ~EvaluatorFixture()
    {
        QMetaObject::invokeMethod(
            evaluator, [this] { delete evaluator; }, Qt::BlockingQueuedConnection);
        thread.quit();
        thread.wait();
    }

    bool init(bool cloud = true)
    {
        // Stays false if the call cannot be delivered, so that counts as a failed start too.
        bool ok = false;
        QMetaObject::invokeMethod(
            evaluator, "initEngine", Qt::BlockingQueuedConnection, Q_RETURN_ARG(bool, ok), Q_ARG(bool, cloud));
        return ok;
    }
    // The method is looked up by name at run time, so the compiler does not notice when a slot is
    // renamed. Because the call blocks, its direct effects are complete when it returns.
    void call(const char* method, QGenericArgument argument = QGenericArgument())
    {
        QMetaObject::invokeMethod(evaluator, method, Qt::BlockingQueuedConnection, argument);
    }
    void feed(const QByteArray& block, int status)
    {
        QMetaObject::invokeMethod(
            evaluator, "onAudioDataRecord", Qt::BlockingQueuedConnection, Q_ARG(QByteArray, block), Q_ARG(int, status));
    }
    // One stream: the audio in 640-byte blocks, then the empty end block.
    void stream(const QByteArray& pcm)
    {
        // At 16000 samples a second, one channel and 2 bytes a sample, 640 bytes are 20 ms. mid()
        // shortens the last block: 1500 bytes go out as 640, 640 and 220. Empty audio sends the
        // end block alone, without a first block.
        for (int offset = 0; offset < pcm.size(); offset += 640)
            feed(pcm.mid(offset, 640), offset == 0 ? 1 : 2);
        feed(QByteArray(), 4);
    }

    // Members are destroyed in reverse order, so the spy goes before the thread. The evaluator is
    // a plain pointer, deleted by the destructor above.
    QThread thread;
    LuSkegnEvaluation* evaluator;
    QScopedPointer<QSignalSpy> spy;
};

// The JSON text of the last call of the kit with this name.
QJsonObject lastCallJson(const QString& name)
{
    const QStringList calls = LuSpeechKit::calls();
    // Searches from the newest call backwards, so earlier streams in the same test do not matter.
    for (int i = calls.size() - 1; i >= 0; --i) {
        if (!calls[i].startsWith(name + QLatin1Char('(')))
            continue;
        // Cuts between the first bracket after the name and the last closing one, so brackets
        // inside the JSON survive and a trailing result is dropped: skegn_start({"a":1}) -> x
        // yields {"a":1}. Without a matching call the function returns an empty object, and
        // comparisons with expected values then fail.
        QString text = calls[i].mid(name.size() + 1);
        text = text.left(text.lastIndexOf(QLatin1Char(')')));
        return QJsonDocument::fromJson(text.toUtf8()).object();
    }
    return QJsonObject();
}

QByteArray lastRequestId()
{
    const QStringList calls = LuSpeechKit::calls();
    for (int i = calls.size() - 1; i >= 0; --i) {
        // Takes the last arrow, as the logged parameters might contain one as well. The id begins
        // 4 characters further on, the length of the separator. Starts logged without an arrow are
        // passed over.
        const int arrow = calls[i].lastIndexOf(QStringLiteral(" -> "));
        if (calls[i].startsWith(QStringLiteral("skegn_start(")) && arrow > 0)
            return calls[i].mid(arrow + 4).toLatin1();
    }
    return QByteArray();
}
} // namespace

// The speech evaluator over the local kit, on a worker thread as the live class and the homework run it.
class TestSkegnEvaluation : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this after every test function and data row. Without it, a failing behaviour
    // or a changed key would reach the next test.
    void cleanup()
    {
        LuSpeechKit::resetBehaviour();
        LuSpeechKit::clearCalls();
        QFile::remove(QStringLiteral("LuServer.ini"));
    }

    void configuration_data()
    {
        QTest::addColumn<bool>("cloud");
        QTest::newRow("cloud") << true;
        QTest::newRow("native") << false;
    }
    void configuration()
    {
        QFETCH(bool, cloud);
        // The file name is relative to the working directory. It is written and synced before the
        // engine starts, so that the evaluator finds the values on disk.
        QSettings ini(QStringLiteral("LuServer.ini"), QSettings::IniFormat);
        ini.setValue(QStringLiteral("Secrets/speechServer"), QStringLiteral("ws://127.0.0.1:18088"));
        ini.sync();
        EvaluatorFixture fixture;
        QVERIFY(fixture.init(cloud));
        const QJsonObject config = lastCallJson(QStringLiteral("skegn_new"));
        QCOMPARE(config.value(QStringLiteral("appKey")).toString(), QStringLiteral("***"));
        QCOMPARE(config.value(QStringLiteral("secretKey")).toString(), QStringLiteral("***"));
        // Compares the whole object, so an additional key would fail as well.
        QCOMPARE(config.value(QStringLiteral("vad")).toObject(),
            QJsonObject({ { QStringLiteral("enable"), 1 }, { QStringLiteral("seek"), 60 } }));
        // The two modes exclude each other: the configuration names either the cloud server or the
        // native resource, never both.
        if (cloud) {
            const QJsonObject server = config.value(QStringLiteral("cloud")).toObject();
            QCOMPARE(server.value(QStringLiteral("server")).toString(), QStringLiteral("ws://127.0.0.1:18088"));
            QCOMPARE(server.value(QStringLiteral("enable")).toInt(), 1);
            QVERIFY(server.value(QStringLiteral("serverList")).isString());
            QVERIFY(!config.contains(QStringLiteral("native")));
        } else {
            QCOMPARE(config.value(QStringLiteral("native")).toString(), QStringLiteral("native.res"));
            QVERIFY(!config.contains(QStringLiteral("cloud")));
        }

        // The keys come from the settings: without one the kit makes no engine.
        ini.setValue(QStringLiteral("Secrets/speechSecretKey"), QString());
        ini.sync();
        // The same evaluator succeeded a moment ago, so this also shows that initEngine reads the
        // settings anew on each call.
        QVERIFY(!fixture.init(cloud));
    }

    void startParameters_data()
    {
        QTest::addColumn<int>("coreType");
        QTest::addColumn<QString>("refText");
        QTest::addColumn<QString>("sent");
        QTest::newRow("one word") << 0 << QStringLiteral("apple") << QStringLiteral("word.eval");
        QTest::newRow("two words as a word") << 0 << QStringLiteral("good morning") << QStringLiteral("sent.eval");
        QTest::newRow("sentence") << 1 << QStringLiteral("fine") << QStringLiteral("sent.eval");
        QTest::newRow("paragraph of one word") << 2 << QStringLiteral("hello") << QStringLiteral("para.eval");
        QTest::newRow("paragraph with blanks")
            << 2 << QStringLiteral("I am fine. Thank you.") << QStringLiteral("sent.eval");
        QTest::newRow("Chinese quotes and backslash")
            << 0 << QStringLiteral("\"苹果\"\\") << QStringLiteral("word.eval");
    }
    void startParameters()
    {
        QFETCH(int, coreType);
        QFETCH(QString, refText);
        QFETCH(QString, sent);
        EvaluatorFixture fixture;
        QVERIFY(fixture.init());
        // The type goes first, because setRefText may replace it when the text has a blank.
        fixture.call("setCoreType", Q_ARG(int, coreType));
        fixture.call("setRefText", Q_ARG(QString, refText));
        fixture.stream(LuTestAudio::sineTone(440, 100));
        // Waits for the answer so that the first request is closed before the second stream
        // starts.
        QTRY_COMPARE(fixture.spy->count(), 1);

        const QJsonObject params = lastCallJson(QStringLiteral("skegn_start"));
        QCOMPARE(params.value(QStringLiteral("coreProvideType")).toString(), QStringLiteral("cloud"));
        QCOMPARE(params.value(QStringLiteral("app")).toObject().value(QStringLiteral("userId")).toString(),
            QStringLiteral("574"));
        const QJsonObject audio = params.value(QStringLiteral("audio")).toObject();
        QCOMPARE(audio.value(QStringLiteral("audioType")).toString(), QStringLiteral("wav"));
        QCOMPARE(audio.value(QStringLiteral("sampleRate")).toInt(), 16000);
        QCOMPARE(audio.value(QStringLiteral("channel")).toInt(), 1);
        QCOMPARE(audio.value(QStringLiteral("sampleBytes")).toInt(), 2);
        const QJsonObject request = params.value(QStringLiteral("request")).toObject();
        QCOMPARE(request.value(QStringLiteral("coreType")).toString(), sent);
        // Equal after parsing, so quotes, backslash and Chinese characters were escaped and
        // encoded properly on their way into the JSON.
        QCOMPARE(request.value(QStringLiteral("refText")).toString(), refText);

        // A text with a blank leaves the sentence type behind until the type is set again.
        fixture.call("setRefText", Q_ARG(QString, QStringLiteral("apple")));
        fixture.stream(LuTestAudio::sineTone(440, 100));
        QTRY_COMPARE(fixture.spy->count(), 2);
        // After "good morning" the word "apple" is still sent as sent.eval; after "hello" with
        // type 2 it is sent as para.eval, the type that was set.
        const bool hadBlank = refText.contains(QLatin1Char(' '));
        const QString expected = hadBlank ? QStringLiteral("sent.eval") : sent;
        QCOMPARE(lastCallJson(QStringLiteral("skegn_start"))
                     .value(QStringLiteral("request"))
                     .toObject()
                     .value(QStringLiteral("coreType"))
                     .toString(),
            expected);
    }

    void scores_data()
    {
        QTest::addColumn<int>("behaviour");
        QTest::addColumn<double>("overall");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<double>("score");
        const int fixed = int(LuSpeechKit::Behaviour::FixedScore);
        // The kit's mark is rounded to a whole number, limited to 100 and divided by 20. So 87
        // gives 4.35, 87.5 becomes 88 and gives 4.4, and 250 is cut to 100 and gives 5. A mark of
        // 0 is a valid answer and differs from an error only in the flag.
        QTest::newRow("87") << fixed << 87.0 << true << 4.35;
        QTest::newRow("100") << fixed << 100.0 << true << 5.0;
        QTest::newRow("0 is a score") << fixed << 0.0 << true << 0.0;
        QTest::newRow("87.5 rounds to 88") << fixed << 87.5 << true << 4.4;
        QTest::newRow("87.4 rounds to 87") << fixed << 87.4 << true << 4.35;
        QTest::newRow("above the scale") << fixed << 250.0 << true << 5.0;
        QTest::newRow("error answer") << int(LuSpeechKit::Behaviour::ErrorAnswer) << 0.0 << false << 0.0;
    }
    void scores()
    {
        QFETCH(int, behaviour);
        QFETCH(double, overall);
        QFETCH(bool, ok);
        QFETCH(double, score);
        LuSpeechKit::setBehaviour(LuSpeechKit::Behaviour(behaviour), overall);
        EvaluatorFixture fixture;
        QVERIFY(fixture.init());
        fixture.call("setRefText", Q_ARG(QString, QStringLiteral("apple")));
        fixture.stream(LuTestAudio::sineTone(440, 200));
        QTRY_COMPARE(fixture.spy->count(), 1);
        QCOMPARE(fixture.spy->at(0).at(0).toBool(), ok);
        // Compared with a tolerance, since the signal carries a float and the rows hold doubles.
        QVERIFY(qAbs(fixture.spy->at(0).at(1).toFloat() - float(score)) < 1e-5f);
    }

    // Scored from the audio itself: a spoken word scores high, silence 0.
    void scoredFromAudio()
    {
        // No behaviour is chosen here, so the kit is in the state that resetBehaviour() leaves.
        EvaluatorFixture fixture;
        QVERIFY(fixture.init());
        fixture.call("setRefText", Q_ARG(QString, QStringLiteral("apple")));
        fixture.stream(LuTestAudio::silence(200) + LuTestAudio::sineTone(440, 600));
        QTRY_COMPARE(fixture.spy->count(), 1);
        QCOMPARE(fixture.spy->at(0), (QList<QVariant> { true, 5.0f }));
        // A second stream on the same engine. Silence is still answered with true: it was scored,
        // and the score is 0.
        fixture.stream(LuTestAudio::silence(1000));
        QTRY_COMPARE(fixture.spy->count(), 2);
        QCOMPARE(fixture.spy->at(1), (QList<QVariant> { true, 0.0f }));
    }

    // A stream that cannot be scored is answered (false, 0) once, and never before its end.
    void unanswerableStream_data()
    {
        QTest::addColumn<int>("behaviour");
        QTest::addColumn<bool>("withFirstBlock");
        // Failures at different stages: creating the engine, starting the request, a stream
        // lacking its first block, and a kit that stays silent until the time-out. They must all
        // look alike to the receiver.
        QTest::newRow("no engine") << int(LuSpeechKit::Behaviour::FailCreate) << true;
        QTest::newRow("start refused") << int(LuSpeechKit::Behaviour::FailStart) << true;
        QTest::newRow("no first block") << int(LuSpeechKit::Behaviour::Score) << false;
        QTest::newRow("kit never answers") << int(LuSpeechKit::Behaviour::NeverAnswer) << true;
    }
    void unanswerableStream()
    {
        QFETCH(int, behaviour);
        QFETCH(bool, withFirstBlock);
        LuSpeechKit::setBehaviour(LuSpeechKit::Behaviour(behaviour));
        EvaluatorFixture fixture;
        // The result is not checked, because the "no engine" row is meant to fail here.
        fixture.init();
        fixture.call("setAnswerTimeout", Q_ARG(int, 300));
        const QByteArray block = LuTestAudio::sineTone(440, 20);
        if (withFirstBlock)
            fixture.feed(block, 1);
        // Must be announced before the block is fed. Qt Test also fails the test if the announced
        // message does not appear, so this checks that feeding without a start is reported.
        if (behaviour == int(LuSpeechKit::Behaviour::Score))
            QTest::ignoreMessage(QtDebugMsg, "skegn_feed error = 4");
        fixture.feed(block, 2);
        // The feeds block until handled, so an answer given too early would already be counted
        // here.
        QCOMPARE(fixture.spy->count(), 0);
        fixture.feed(QByteArray(), 4);
        QTRY_COMPARE(fixture.spy->count(), 1);
        QCOMPARE(fixture.spy->at(0), (QList<QVariant> { false, 0.0f }));
        // 500 ms is longer than the time-out of 300 set above, so a timer left running would show
        // up as a second answer.
        QVERIFY(!fixture.spy->wait(500));
    }

    // After the time-out, the kit's late answer to that request is dropped, and the next stream is
    // scored as usual.
    void lateAnswerDropped()
    {
        LuSpeechKit::setBehaviour(LuSpeechKit::Behaviour::NeverAnswer);
        EvaluatorFixture fixture;
        QVERIFY(fixture.init());
        fixture.call("setAnswerTimeout", Q_ARG(int, 200));
        fixture.stream(LuTestAudio::sineTone(440, 200));
        QTRY_COMPARE(fixture.spy->count(), 1);
        const QByteArray late = "{\"eof\":1,\"result\":{\"overall\":90}}";
        // Plays the kit's part and delivers a perfectly good result under the id of the request
        // that timed out. Accepted, it would give 90 / 20 = 4.5; as the request is closed, nothing
        // may be emitted.
        LuSkegnEvaluation::SkegnCallback(
            fixture.evaluator, lastRequestId().constData(), SKEGN_MESSAGE_TYPE_JSON, late.constData(), late.size());
        QVERIFY(!fixture.spy->wait(300));

        // The engine made before the time-out is used again without a new init. 60 / 20 gives the
        // 3.0 expected below.
        LuSpeechKit::setBehaviour(LuSpeechKit::Behaviour::FixedScore, 60);
        fixture.stream(LuTestAudio::sineTone(440, 200));
        QTRY_COMPARE(fixture.spy->count(), 2);
        QCOMPARE(fixture.spy->at(1), (QList<QVariant> { true, 3.0f }));
    }

    // The kit's messages: interim results leave the request open, a text that is no JSON fails it.
    void kitMessages_data()
    {
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<int>("answers");
        QTest::addColumn<bool>("ok");
        // The number of answers tells what a message does to the request: 0 leaves it open, 1
        // closes it. An object without a numeric "overall" is interim, and so is one that has it
        // as text. A missing result, or one that is not an object, fails the request.
        QTest::newRow("interim result") << QByteArray("{\"result\":{\"fluency\":3}}") << 0 << false;
        QTest::newRow("not JSON") << QByteArray("<html>") << 1 << false;
        QTest::newRow("no result") << QByteArray("{\"errId\":1}") << 1 << false;
        QTest::newRow("result not an object") << QByteArray("{\"result\":7}") << 1 << false;
        QTest::newRow("overall as text") << QByteArray("{\"result\":{\"overall\":\"90\"}}") << 0 << false;
        QTest::newRow("final") << QByteArray("{\"result\":{\"overall\":90}}") << 1 << true;
    }
    void kitMessages()
    {
        QFETCH(QByteArray, message);
        QFETCH(int, answers);
        QFETCH(bool, ok);
        // The kit itself stays silent, so an answer can come only from the message handed over
        // below.
        LuSpeechKit::setBehaviour(LuSpeechKit::Behaviour::NeverAnswer);
        EvaluatorFixture fixture;
        QVERIFY(fixture.init());
        fixture.feed(LuTestAudio::sineTone(440, 20), 1);
        LuSkegnEvaluation::SkegnCallback(fixture.evaluator, lastRequestId().constData(), SKEGN_MESSAGE_TYPE_JSON,
            message.constData(), message.size());
        // Returns early, since the spy holds no entry to look at when the request stays open.
        if (answers == 0) {
            QVERIFY(!fixture.spy->wait(300));
            return;
        }
        QTRY_COMPARE(fixture.spy->count(), answers);
        QCOMPARE(fixture.spy->at(0).at(0).toBool(), ok);
        // An answer before the end block is the stream's one answer.
        fixture.feed(QByteArray(), 4);
        QVERIFY(!fixture.spy->wait(300));
    }

    // Releasing the engine mid-stream (an aborted evaluation): nobody waits, nothing is answered.
    void releasedMidStream()
    {
        EvaluatorFixture fixture;
        QVERIFY(fixture.init());
        fixture.feed(LuTestAudio::sineTone(440, 200), 1);
        fixture.call("releaseEngine");
        // The end block arrives with the stream already gone. This differs from the "no engine"
        // row above, where the stream was fed without an engine and its end is answered with
        // false.
        fixture.feed(QByteArray(), 4);
        QVERIFY(!fixture.spy->wait(500));
        // Counted while the fixture still exists, so the one deletion comes from releaseEngine and
        // not from the evaluator's destructor.
        QCOMPARE(LuSpeechKit::calls().filter(QStringLiteral("skegn_delete")).size(), 1);
    }

    void emptyEndBlockFeedsAndStops()
    {
        EvaluatorFixture fixture;
        QVERIFY(fixture.init());
        fixture.feed(LuTestAudio::sineTone(440, 20), 1);
        // Drops the calls of init and of the first block, so positions 0 and 1 below belong to the
        // end block.
        LuSpeechKit::clearCalls();
        fixture.feed(QByteArray(), 4);
        const QStringList calls = LuSpeechKit::calls();
        // Guards the two accesses below and allows further calls after them. The empty block has
        // to reach the kit before the stop.
        QVERIFY(calls.size() >= 2);
        QCOMPARE(calls.at(0), QStringLiteral("skegn_feed(0)"));
        QCOMPARE(calls.at(1), QStringLiteral("skegn_stop()"));
    }

    // The answer is emitted on the evaluator's thread and reaches a receiver elsewhere queued; the
    // evaluator deleted with an answer on its way emits nothing.
    void threads()
    {
        EvaluatorFixture fixture;
        QVERIFY(fixture.init());
        QThread* emittedOn = nullptr;
        // A direct connection runs the lambda on the thread that emits, which is what the test
        // wants to record. A queued one would report the receiver's thread.
        connect(
            fixture.evaluator, &LuSkegnEvaluation::evaluationFinished, this,
            [&] { emittedOn = QThread::currentThread(); }, Qt::DirectConnection);
        fixture.stream(LuTestAudio::sineTone(440, 200));
        QTRY_COMPARE(fixture.spy->count(), 1);
        QCOMPARE(emittedOn, &fixture.thread);

        LuSpeechKit::setBehaviour(LuSpeechKit::Behaviour::FixedScore, 50);
        // The fixture is destroyed right after the end block, when an answer may still be on its
        // way. Repeating it varies the timing; there is no comparison, as the rounds pass by
        // ending without a crash or a hang.
        for (int round = 0; round < 20; ++round) {
            EvaluatorFixture other;
            QVERIFY(other.init());
            other.stream(LuTestAudio::sineTone(440, 100));
        }
    }
};

// Runs with a QCoreApplication, so no display is needed, while the event loop that the waiting
// macros and queued calls rely on is still there.
QTEST_GUILESS_MAIN(TestSkegnEvaluation)
#include "tst_skegnevaluation.moc"
