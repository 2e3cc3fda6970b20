// The engine's media pipeline without devices: the mixer that plays the remote users' blocks as
// they come from the network thread, and the worker that draws the test-pattern camera.
#include <QSignalSpy>
#include <QThread>
#include <QtTest>

#include "platform/rtc/lurtcmixerdevice.h"
#include "platform/rtc/lurtcvideoworker.h"

namespace {
// 20 ms of 16 kHz mono audio; the mixer starts a stream at 60 ms and holds at most 500 ms.
constexpr int s_blockSamples = 320;
constexpr int s_capBlocks = 25;

// A block whose every sample is its number, so that what is played tells which block it was.
QByteArray block(int number)
{
    QByteArray samples(s_blockSamples * 2, Qt::Uninitialized);
    auto* out = reinterpret_cast<qint16*>(samples.data());
    std::fill(out, out + s_blockSamples, qint16(number));
    return samples;
}

// The block numbers of what `blocks` blocks' worth of reading plays, one read per block (0 is
// silence).
QList<int> play(LuRtcMixerDevice* mixer, int blocks)
{
    QList<int> played;
    QByteArray samples(s_blockSamples * 2, Qt::Uninitialized);
    for (int b = 0; b < blocks; ++b) {
        if (mixer->read(samples.data(), samples.size()) != samples.size())
            return { -1 };
        const auto* in = reinterpret_cast<const qint16*>(samples.constData());
        // A read that straddles two blocks would show as a change inside it.
        if (!std::all_of(in, in + s_blockSamples, [in](qint16 s) { return s == in[0]; }))
            return { -2 };
        played.append(in[0]);
    }
    return played;
}

QList<int> range(int first, int last)
{
    QList<int> numbers;
    for (int n = first; n <= last; ++n)
        numbers.append(n);
    return numbers;
}
} // namespace

class TestRtcPipeline : public QObject {
    Q_OBJECT

private slots:
    // Blocks pushed on another thread play whole and in order, from the moment the cushion is
    // there; a stream that runs dry is silent until a new cushion came.
    void blocksFromAnotherThreadPlayInOrder()
    {
        LuRtcMixerDevice mixer;
        QVERIFY(mixer.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
        QThread* network = QThread::create([&mixer] {
            for (int n = 1; n <= 10; ++n)
                mixer.pushRemote(7, block(n));
        });
        network->start();
        QVERIFY(network->wait(10000));
        delete network;
        QVERIFY(mixer.takeFed());
        QVERIFY(!mixer.takeFed());
        QCOMPARE(play(&mixer, 12), range(1, 10) + QList<int>({ 0, 0 }));

        mixer.pushRemote(7, block(11));
        mixer.pushRemote(7, block(12));
        QCOMPARE(play(&mixer, 1), QList<int>({ 0 }));
        mixer.pushRemote(7, block(13));
        QCOMPARE(play(&mixer, 4), (QList<int> { 11, 12, 13, 0 }));
    }

    // The queue of a user holds the newest 500 ms: older blocks give way however pushes and reads
    // interleave, and the cushion is counted from what is still to play.
    void queueKeepsTheNewest_data()
    {
        QTest::addColumn<QList<int>>("steps"); // > 0: push that many blocks; < 0: read that many
        QTest::addColumn<QList<int>>("played"); // the blocks a final long read plays

        QTest::newRow("under the cap") << QList<int> { 20 } << range(1, 20);
        QTest::newRow("over the cap") << QList<int> { 40 } << range(16, 40);
        QTest::newRow("reads between") << QList<int> { 30, -5, 30 } << range(36, 60);
        QTest::newRow("played part is freed") << QList<int> { 24, -20, 20 } << range(21, 44);
        QTest::newRow("many rounds") << QList<int> { 25, -24, 25, -24, 25, -24, 2 } << range(75, 77);
    }
    void queueKeepsTheNewest()
    {
        QFETCH(QList<int>, steps);
        QFETCH(QList<int>, played);
        LuRtcMixerDevice mixer;
        QVERIFY(mixer.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
        int next = 1;
        for (int step : steps) {
            for (int i = 0; i < step; ++i)
                mixer.pushRemote(3, block(next++));
            if (step < 0)
                QCOMPARE(play(&mixer, -step).size(), -step);
        }
        const QList<int> all = play(&mixer, s_capBlocks + 2);
        QList<int> heard;
        for (int n : all) {
            if (n != 0)
                heard.append(n);
        }
        QCOMPARE(heard, played);
    }

    // A user who leaves is not heard again, not even the blocks still on their way.
    void leavingDropsTheInbox()
    {
        LuRtcMixerDevice mixer;
        QVERIFY(mixer.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
        for (int n = 1; n <= 5; ++n) {
            mixer.pushRemote(1, block(n));
            mixer.pushRemote(2, block(100 + n));
        }
        mixer.removeRemote(1);
        QCOMPARE(play(&mixer, 6), range(101, 105) + QList<int>({ 0 }));
        for (int n = 1; n <= 5; ++n)
            mixer.pushRemote(2, block(n));
        mixer.removeAllRemotes();
        QVERIFY(!mixer.hasSources());
        QCOMPARE(play(&mixer, 1), QList<int>({ 0 }));
    }

    // The pattern drawn on the worker is the full drawing's, and follows the user it is for; a
    // picture handed out is never drawn over while someone holds it.
    void patternPictures()
    {
        LuRtcVideoWorker worker(nullptr);
        QSignalSpy pictures(&worker, &LuRtcVideoWorker::picture);
        worker.setPatternUid(1001);
        worker.startPattern(5);
        QTRY_VERIFY_WITH_TIMEOUT(pictures.size() >= 1, 5000);
        const QImage held = pictures.first().first().value<QImage>();
        const QImage heldCopy = held.copy();
        QTRY_VERIFY_WITH_TIMEOUT(pictures.size() >= 8, 5000);
        QCOMPARE(held, heldCopy);

        const QImage full = LuRtcVideoWorker::testPattern(1001, 0);
        QCOMPARE(held.size(), full.size());
        QCOMPARE(held.format(), full.format());
        // The name band below the moving bar is drawn alike.
        QCOMPARE(held.copy(0, 300, 640, 60), full.copy(0, 300, 640, 60));

        worker.setPatternUid(7);
        const int before = pictures.size();
        QTRY_VERIFY_WITH_TIMEOUT(pictures.size() > before, 5000);
        const QImage other = pictures.last().first().value<QImage>();
        QCOMPARE(other.copy(0, 300, 640, 60), LuRtcVideoWorker::testPattern(7, 0).copy(0, 300, 640, 60));
        worker.stopPattern();
    }
};

QTEST_MAIN(TestRtcPipeline)
#include "tst_rtcpipeline.moc"
