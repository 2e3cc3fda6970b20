/*
 * Runs the speech-evaluation kit through its C calls and through LuSpeechKit, checking scores,
 * answers, error codes and the call log. A request is started with JSON parameters, fed raw PCM
 * and stopped; its answer arrives in a callback on another thread, which files it in an Answers
 * object that the test polls. That object has to outlive the callbacks, so a test waits for the
 * answer or deletes the engine before leaving. The kit's behaviour and its log are shared by the
 * whole process and are reset after each test.
 */
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <thread>

#include "platform/speech/luspeechkit.h"
#include "platform/speech/skegn.h"
#include "support/testaudio.h"

namespace {
// The adjacent literals join into one JSON text. logMasksKeys repeats the keys and the address, so
// change them together: with stale keys its checks for their absence would pass without testing
// anything.
const char* const kConfig = R"({"appKey":"1548729361024857","secretKey":"5f3c9a7e1d2b4c6a8e0f7d9b3a5c1e2f",)"
                            R"("cloud":{"server":"ws://127.0.0.1:8080","enable":1,"serverList":""},)"
                            R"("vad":{"enable":1,"seek":60}})";

// The audio block has to match the PCM the tests feed: 16000 samples a second of 2 bytes in 1
// channel, so 32 bytes a millisecond. Callers use constData() of the returned temporary, which
// lives just until skegn_start returns.
QByteArray startParams(const QString& refText)
{
    QJsonObject params;
    params.insert(QStringLiteral("coreProvideType"), QStringLiteral("cloud"));
    params.insert(QStringLiteral("audio"),
        QJsonObject { { QStringLiteral("audioType"), QStringLiteral("wav") }, { QStringLiteral("sampleRate"), 16000 },
            { QStringLiteral("channel"), 1 }, { QStringLiteral("sampleBytes"), 2 } });
    params.insert(QStringLiteral("request"),
        QJsonObject {
            { QStringLiteral("coreType"), QStringLiteral("word.eval") }, { QStringLiteral("refText"), refText } });
    return QJsonDocument(params).toJson();
}

// What the callback saw, filled on the kit's thread.
struct Answers {
    QMutex mutex;
    QList<QByteArray> messages;
    QList<QByteArray> ids;
    QList<Qt::HANDLE> threads;
    // Raised last in callback, after the lists are filled, so a test that has seen the one answer
    // it expects can read the lists without the mutex.
    std::atomic<int> count { 0 };

    // Static, so that it fits a plain C function pointer; the object comes back through userData.
    // The message is copied by its size, while id is read up to its NUL.
    static int callback(const void* userData, const char* id, int type, const void* message, int size)
    {
        auto* self = static_cast<Answers*>(const_cast<void*>(userData));
        QMutexLocker locker(&self->mutex);
        if (type == SKEGN_MESSAGE_TYPE_JSON)
            self->messages.append(QByteArray(static_cast<const char*>(message), size));
        self->ids.append(QByteArray(id));
        self->threads.append(QThread::currentThreadId());
        ++self->count;
        return 0;
    }

    QJsonObject last()
    {
        QMutexLocker locker(&mutex);
        return messages.isEmpty() ? QJsonObject() : QJsonDocument::fromJson(messages.last()).object();
    }
};

QByteArray toneThenSilence(int toneMs, int silenceMs)
{
    return LuTestAudio::sineTone(440, toneMs) + LuTestAudio::silence(silenceMs);
}
} // namespace

// The local speech-evaluation kit: its scoring, its answer, its thread, and its scripted behaviours.
class TestSpeechKit : public QObject {
    Q_OBJECT

private slots:
    void cleanup()
    {
        LuSpeechKit::resetBehaviour();
        LuSpeechKit::clearCalls();
    }

    // The rows follow from overall = 100 * voiced / expected, cut to 100, where a word expects 500
    // ms and the total is kept between 500 and 8000 ms. 300 ms of tone for "apple" give 100 * 300
    // / 500 = 60.
    void scoring_data()
    {
        QTest::addColumn<QByteArray>("pcm");
        QTest::addColumn<QString>("refText");
        QTest::addColumn<int>("overall");
        QTest::newRow("one word, voiced throughout") << toneThenSilence(1000, 0) << QStringLiteral("apple") << 100;
        QTest::newRow("one word, 300 of 500 ms voiced") << toneThenSilence(300, 700) << QStringLiteral("apple") << 60;
        // The double space must not make a fifth word: four words expect 2000 ms and give 50, five
        // would give 40.
        QTest::newRow("four words, 1 of 2 s voiced")
            << toneThenSilence(1000, 1000) << QStringLiteral("I am fine  thanks") << 50;
        QTest::newRow("silence") << LuTestAudio::silence(2000) << QStringLiteral("apple") << 0;
        QTest::newRow("quiet hum below -40 dBFS")
            << LuTestAudio::sineTone(440, 1000, 16000, 0.01) << QStringLiteral("apple") << 0;
        QTest::newRow("no words still expects 500 ms") << toneThenSilence(300, 0) << QString() << 60;
        // Without the limit, forty words would expect 20 s and the score would be 20.
        QTest::newRow("forty words expect at most 8 s")
            << toneThenSilence(4000, 0) << QStringLiteral("word ").repeated(40) << 50;
        // One whole frame of 20 ms counts, and 100 * 20 / 500 = 4; counting all 30 ms would give
        // 6.
        QTest::newRow("a partial frame is not counted") << toneThenSilence(30, 0) << QStringLiteral("apple") << 4;
    }
    void scoring()
    {
        QFETCH(QByteArray, pcm);
        QFETCH(QString, refText);
        QFETCH(int, overall);
        QCOMPARE(LuSpeechKit::overallFor(pcm, 16000, 1, refText), overall);
    }

    // One request through the C interface, fed in 640-byte blocks: the answer carries the request
    // id, the reference text and the score, and comes on a thread of the kit.
    void answerThroughCallback()
    {
        Answers answers;
        skegn* engine = skegn_new(kConfig);
        QVERIFY(engine);
        char id[SKEGN_REQUEST_ID_SIZE];
        // Filled with non-zero bytes, so that finding a NUL afterwards proves skegn_start ended
        // the id. That check comes before strlen, which could otherwise read past the array.
        memset(id, 'x', sizeof id);
        QCOMPARE(
            skegn_start(engine, startParams(QStringLiteral("apple")).constData(), id, &Answers::callback, &answers), 0);
        QVERIFY(memchr(id, '\0', sizeof id));
        QVERIFY(strlen(id) > 0);
        const QByteArray pcm = toneThenSilence(400, 600);
        // 640 bytes are 20 ms, so the 32000 bytes of this second go in as 50 blocks; qMin keeps a
        // shorter last block inside the buffer should the length change.
        for (int offset = 0; offset < pcm.size(); offset += 640)
            QCOMPARE(skegn_feed(engine, pcm.constData() + offset, qMin(640, pcm.size() - offset)), 0);
        QCOMPARE(skegn_stop(engine), 0);
        QTRY_COMPARE(answers.count.load(), 1);

        const QJsonObject answer = answers.last();
        QCOMPARE(answer.value(QStringLiteral("recordId")).toString(), QString::fromLatin1(id));
        QCOMPARE(answers.ids.first(), QByteArray(id));
        QCOMPARE(answer.value(QStringLiteral("refText")).toString(), QStringLiteral("apple"));
        QCOMPARE(answer.value(QStringLiteral("eof")).toInt(), 1);
        const QJsonObject result = answer.value(QStringLiteral("result")).toObject();
        QCOMPARE(result.value(QStringLiteral("overall")).toInt(), 80);
        QCOMPARE(result.value(QStringLiteral("duration_ms")).toInt(), 1000);
        QCOMPARE(result.value(QStringLiteral("voiced_ms")).toInt(), 400);
        QVERIFY(answers.threads.first() != QThread::currentThreadId());
        QCOMPARE(skegn_delete(engine), 0);
    }

    // The return codes tell the cases apart: 1 for no engine, 2 for parameters that do not parse,
    // 3 for JSON that lacks what a request needs, 4 for a call out of order.
    void callerErrors()
    {
        Answers answers;
        char id[SKEGN_REQUEST_ID_SIZE];
        QVERIFY(!skegn_new("not json"));
        QVERIFY(!skegn_new(R"({"appKey":"","secretKey":"x"})"));
        QCOMPARE(skegn_start(nullptr, startParams(QString()).constData(), id, &Answers::callback, &answers), 1);
        skegn* engine = skegn_new(kConfig);
        QVERIFY(engine);
        // Audio before a start, and a stop without one, are refused; the engine goes on.
        QCOMPARE(skegn_feed(engine, "\0\0", 2), 4);
        QCOMPARE(skegn_stop(engine), 4);
        QCOMPARE(skegn_start(engine, "{", id, &Answers::callback, &answers), 2);
        QCOMPARE(skegn_start(engine, "{\"audio\":{}}", id, &Answers::callback, &answers), 3);
        QCOMPARE(
            skegn_start(engine, startParams(QStringLiteral("a")).constData(), id, &Answers::callback, &answers), 0);
        // A null pointer with size 0 is accepted and adds no audio; the request is still answered,
        // with a score of 0.
        QCOMPARE(skegn_feed(engine, nullptr, 0), 0);
        QCOMPARE(skegn_stop(engine), 0);
        QTRY_COMPARE(answers.count.load(), 1);
        QCOMPARE(answers.last().value(QStringLiteral("result")).toObject().value(QStringLiteral("overall")).toInt(), 0);
        skegn_delete(engine);
    }

    // skegn_delete waits for a callback that is running and drops the answers still to come, so no
    // callback runs once it has returned. The callback dawdles to widen the window.
    void noCallbackAfterDelete()
    {
        struct Slow {
            std::atomic<bool> inCallback { false };
            std::atomic<bool> deleted { false };
            std::atomic<int> late { 0 };
            std::atomic<int> count { 0 };
            static int callback(const void* userData, const char*, int, const void*, int)
            {
                auto* self = static_cast<Slow*>(const_cast<void*>(userData));
                if (self->deleted)
                    ++self->late;
                self->inCallback = true;
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                self->inCallback = false;
                ++self->count;
                return 0;
            }
        };
        // Even rounds delete at once, with requests still waiting; odd rounds first wait for an
        // answer, so that the delete falls among the callbacks. At 20 ms each, up to four of the
        // five may still be due then.
        for (int round = 0; round < 10; ++round) {
            Slow slow;
            skegn* engine = skegn_new(kConfig);
            QVERIFY(engine);
            const QByteArray pcm = LuTestAudio::sineTone(440, 500);
            char id[SKEGN_REQUEST_ID_SIZE];
            for (int request = 0; request < 5; ++request) {
                skegn_start(engine, startParams(QStringLiteral("apple")).constData(), id, &Slow::callback, &slow);
                skegn_feed(engine, pcm.constData(), pcm.size());
                skegn_stop(engine);
            }
            if (round % 2)
                QTRY_VERIFY(slow.count.load() > 0);
            skegn_delete(engine);
            // Set after skegn_delete has returned, so a callback starting from here on adds to
            // late, and one still running shows in inCallback.
            slow.deleted = true;
            QVERIFY(!slow.inCallback.load());
            QCOMPARE(slow.late.load(), 0);
        }
    }

    // A callback may delete its engine; the engine goes once the callback has returned.
    void deleteFromCallback()
    {
        struct Self {
            skegn* engine = nullptr;
            std::atomic<bool> done { false };
            static int callback(const void* userData, const char*, int, const void*, int)
            {
                auto* self = static_cast<Self*>(const_cast<void*>(userData));
                // This runs inside the callback, so a delete that waited for running callbacks
                // here would wait for itself; done is set only if the call returns.
                skegn_delete(self->engine);
                self->done = true;
                return 0;
            }
        } self;
        // Stored before the start, because the callback reads it from another thread. The test
        // itself deletes nothing, as the callback does so.
        self.engine = skegn_new(kConfig);
        char id[SKEGN_REQUEST_ID_SIZE];
        QCOMPARE(skegn_start(self.engine, startParams(QStringLiteral("a")).constData(), id, &Self::callback, &self), 0);
        QCOMPARE(skegn_stop(self.engine), 0);
        QTRY_VERIFY(self.done.load());
    }

    // A behaviour of -1 means that none is set in code and the environment variable chooses, which
    // is why the enum travels as an int. answers is the number of callbacks to expect.
    void behaviours_data()
    {
        QTest::addColumn<int>("behaviour");
        QTest::addColumn<double>("fixed");
        QTest::addColumn<QString>("environment");
        QTest::addColumn<bool>("created");
        QTest::addColumn<int>("answers");
        QTest::addColumn<QString>("answerHas");
        QTest::newRow("fixed score") << int(LuSpeechKit::Behaviour::FixedScore) << 87.5 << QString() << true << 1
                                     << QStringLiteral("\"overall\":87.5");
        QTest::newRow("error answer") << int(LuSpeechKit::Behaviour::ErrorAnswer) << 0.0 << QString() << true << 1
                                      << QStringLiteral("\"errId\"");
        QTest::newRow("never answers") << int(LuSpeechKit::Behaviour::NeverAnswer) << 0.0 << QString() << true << 0
                                       << QString();
        QTest::newRow("fails to create") << int(LuSpeechKit::Behaviour::FailCreate) << 0.0 << QString() << false << 0
                                         << QString();
        QTest::newRow("environment: fixed")
            << -1 << 0.0 << QStringLiteral("fixed:42") << true << 1 << QStringLiteral("\"overall\":42");
        QTest::newRow("environment: fail-create")
            << -1 << 0.0 << QStringLiteral("fail-create") << false << 0 << QString();
    }
    void behaviours()
    {
        QFETCH(int, behaviour);
        QFETCH(double, fixed);
        QFETCH(QString, environment);
        QFETCH(bool, created);
        QFETCH(int, answers);
        QFETCH(QString, answerHas);
        if (behaviour >= 0)
            LuSpeechKit::setBehaviour(LuSpeechKit::Behaviour(behaviour), fixed);
        qputenv("LU_SPEECH_KIT", environment.toUtf8());
        Answers seen;
        skegn* engine = skegn_new(kConfig);
        // Cleared before the checks, since a failing QCOMPARE or the early return would otherwise
        // leave it set for the next row.
        qunsetenv("LU_SPEECH_KIT");
        QCOMPARE(engine != nullptr, created);
        if (!engine)
            return;
        // Set again for the request, so that the variable is also there if the kit reads it after
        // creation.
        if (!environment.isEmpty())
            qputenv("LU_SPEECH_KIT", environment.toUtf8());
        char id[SKEGN_REQUEST_ID_SIZE];
        QCOMPARE(
            skegn_start(engine, startParams(QStringLiteral("apple")).constData(), id, &Answers::callback, &seen), 0);
        const QByteArray pcm = LuTestAudio::silence(500);
        skegn_feed(engine, pcm.constData(), pcm.size());
        skegn_stop(engine);
        // Silence can only be shown by waiting: qWaitFor gives false after the full 300 ms without
        // a callback.
        if (answers > 0)
            QTRY_COMPARE(seen.count.load(), answers);
        else
            QVERIFY(!QTest::qWaitFor([&] { return seen.count.load() > 0; }, 300));
        qunsetenv("LU_SPEECH_KIT");
        skegn_delete(engine);
        if (answers > 0) {
            QVERIFY(seen.messages.first().contains(answerHas.toUtf8()));
            QVERIFY(QJsonDocument::fromJson(seen.messages.first()).isObject());
        }
    }

    // The keys must stay out of the log while the call names and the address remain readable in
    // it.
    void logMasksKeys()
    {
        skegn* engine = skegn_new(kConfig);
        skegn_delete(engine);
        const QString log = LuSpeechKit::calls().join(QLatin1Char('\n'));
        QVERIFY(log.contains(QStringLiteral("skegn_new(")));
        QVERIFY(log.contains(QStringLiteral("ws://127.0.0.1:8080")));
        QVERIFY(!log.contains(QStringLiteral("1548729361024857")));
        QVERIFY(!log.contains(QStringLiteral("5f3c9a7e1d2b4c6a8e0f7d9b3a5c1e2f")));
        QVERIFY(log.contains(QStringLiteral("skegn_delete()")));
    }
};

// No window is needed, so a QCoreApplication is enough. The moc include has to stay, because the
// Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestSpeechKit)
#include "tst_speechkit.moc"
