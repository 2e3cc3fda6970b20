#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <sys/stat.h>

#include "homework/lump3encoder.h"
#include "support/testaudio.h"
#include "support/testmp3.h"

namespace {
LuMp3Encoder::InputFormat captureFormat()
{
    return LuMp3Encoder::InputFormat();
}

// Feeds a stream in blocks of blockBytes: status 1, then 2, then the empty end block.
void feedStream(LuMp3Encoder& encoder, const QByteArray& pcm, int blockBytes)
{
    for (int offset = 0; offset < pcm.size(); offset += blockBytes)
        encoder.onAudioDataRecord(pcm.mid(offset, blockBytes), offset == 0 ? 1 : 2);
    encoder.onAudioDataRecord(QByteArray(), 4);
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

// The MP3 encoder of the homework recordings, on its worker thread as the capture runs it.
class TestMp3Encoder : public QObject {
    Q_OBJECT

private slots:
    void init() { QVERIFY(dir.isValid()); }

    // One chunk and the end: a valid 16 kHz stereo VBR file with LAME's tag, reported once.
    void oneChunk()
    {
        const QString path = dir.filePath(QStringLiteral("subject1.mp3"));
        LuMp3Encoder encoder;
        const LuMp3Encoder::InputFormat format = captureFormat();
        QVERIFY(encoder.setEncodeParams(path, &format));
        QSignalSpy done(&encoder, &LuMp3Encoder::signalAudioRecorderComplete);
        encoder.onAudioDataRecord(LuTestAudio::sineTone(1000, 20), 1);
        encoder.onAudioDataRecord(QByteArray(), 4);
        QCOMPARE(done.count(), 1);
        QCOMPARE(done.at(0).at(0).toBool(), true);
        QVERIFY(LuTestMp3::hasVbrInfoTag(readAll(path)));
        const LuTestMp3::Decoded decoded = LuTestMp3::decode(path);
        QVERIFY(decoded.ok);
        QCOMPARE(decoded.sampleRate, 16000);
        QCOMPARE(decoded.channels, 2);
        QCOMPARE(decoded.frames(), 320);
        struct stat info;
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
        QCOMPARE(info.st_mode & 0777, mode_t(0600));
    }

    // Blocks that are not whole chunks: every whole chunk of each block is encoded as it arrives, the
    // rest waits, and the last bytes below a chunk are dropped. The file is byte for byte what the lame
    // command makes of the same whole chunks, on a worker thread, with the tone in both equal channels.
    void blocksOnWorkerThread_data()
    {
        QTest::addColumn<int>("blockBytes");
        QTest::newRow("1000-byte blocks") << 1000;
        QTest::newRow("640-byte blocks") << 640;
        QTest::newRow("one sample blocks of odd size") << 6402;
    }
    void blocksOnWorkerThread()
    {
        QFETCH(int, blockBytes);
        const QString path = dir.filePath(QStringLiteral("作业 一/录音 \"1\".mp3"));
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        const QByteArray pcm = LuTestAudio::sineTone(1000, 20000) + QByteArray(500, '\x11');

        QThread thread;
        thread.start();
        auto* encoder = new LuMp3Encoder;
        const LuMp3Encoder::InputFormat format = captureFormat();
        QVERIFY(encoder->setEncodeParams(path, &format));
        encoder->moveToThread(&thread);
        QThread* reportedOn = nullptr;
        connect(
            encoder, &LuMp3Encoder::signalAudioRecorderComplete, this, [&] { reportedOn = QThread::currentThread(); },
            Qt::DirectConnection);
        QSignalSpy done(encoder, &LuMp3Encoder::signalAudioRecorderComplete);
        for (int offset = 0; offset < pcm.size(); offset += blockBytes)
            QMetaObject::invokeMethod(encoder, "onAudioDataRecord", Qt::BlockingQueuedConnection,
                Q_ARG(QByteArray, pcm.mid(offset, blockBytes)), Q_ARG(int, offset == 0 ? 1 : 2));
        // Most of the file is written before the end block arrives (encoding one chunk per block would
        // leave 36 % of 1000-byte blocks unencoded); LAME and the file buffer hold back a little.
        const qint64 sizeBeforeEnd = QFileInfo(path).size();
        QMetaObject::invokeMethod(
            encoder, "onAudioDataRecord", Qt::BlockingQueuedConnection, Q_ARG(QByteArray, QByteArray()), Q_ARG(int, 4));
        QCOMPARE(done.count(), 1);
        QCOMPARE(done.at(0).at(0).toBool(), true);
        QCOMPARE(reportedOn, &thread);
        QMetaObject::invokeMethod(
            encoder, [encoder] { delete encoder; }, Qt::BlockingQueuedConnection);
        thread.quit();
        thread.wait();

        const QByteArray mp3 = readAll(path);
        QVERIFY2(sizeBeforeEnd >= mp3.size() * 75 / 100,
            qPrintable(QStringLiteral("%1 of %2 bytes before the end").arg(sizeBeforeEnd).arg(mp3.size())));
        const QByteArray whole = pcm.left(pcm.size() / 640 * 640);
        QCOMPARE(mp3, LuTestMp3::lameReference(whole, dir.path()));
        const LuTestMp3::Decoded decoded = LuTestMp3::decode(path);
        QVERIFY(decoded.ok);
        QCOMPARE(decoded.frames(), whole.size() / 2);
        QCOMPARE(decoded.channel(0), decoded.channel(1));
        QVERIFY(LuTestAudio::containsTone(decoded.channel(0), 16000, 1000));
    }

    // A path that cannot be written fails the stream: later blocks are dropped, the end reports false.
    void unwritablePath_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("missing folder") << QStringLiteral("no/such/folder/a.mp3");
        QTest::newRow("a folder") << QStringLiteral(".");
        QTest::newRow("empty") << QString();
    }
    void unwritablePath()
    {
        QFETCH(QString, path);
        const QString full = path.isEmpty() ? QString() : dir.filePath(path);
        LuMp3Encoder encoder;
        const LuMp3Encoder::InputFormat format = captureFormat();
        QVERIFY(encoder.setEncodeParams(full, &format));
        QSignalSpy done(&encoder, &LuMp3Encoder::signalAudioRecorderComplete);
        feedStream(encoder, LuTestAudio::sineTone(1000, 500), 640);
        QCOMPARE(done.count(), 1);
        QCOMPARE(done.at(0).at(0).toBool(), false);
        QVERIFY(!QFileInfo(dir.filePath(QStringLiteral("no"))).exists());
    }

    // The file is made afresh: a link at the path is replaced, never written through.
    void linkAtPathReplaced()
    {
        const QString target = dir.filePath(QStringLiteral("precious.txt"));
        QFile precious(target);
        QVERIFY(precious.open(QIODevice::WriteOnly));
        precious.write("keep me");
        precious.close();
        const QString path = dir.filePath(QStringLiteral("subject2.mp3"));
        QVERIFY(QFile::link(target, path));
        LuMp3Encoder encoder;
        const LuMp3Encoder::InputFormat format = captureFormat();
        QVERIFY(encoder.setEncodeParams(path, &format));
        QSignalSpy done(&encoder, &LuMp3Encoder::signalAudioRecorderComplete);
        feedStream(encoder, LuTestAudio::sineTone(1000, 500), 640);
        QCOMPARE(done.at(0).at(0).toBool(), true);
        QVERIFY(!QFileInfo(path).isSymLink());
        QCOMPARE(readAll(target), QByteArray("keep me"));
        QVERIFY(LuTestMp3::decode(path).ok);
    }

    // Blocks of a stream that never opened are dropped; its end reports false and writes nothing.
    void streamNeverOpened()
    {
        const QString path = dir.filePath(QStringLiteral("subject3.mp3"));
        LuMp3Encoder encoder;
        const LuMp3Encoder::InputFormat format = captureFormat();
        QVERIFY(encoder.setEncodeParams(path, &format));
        QSignalSpy done(&encoder, &LuMp3Encoder::signalAudioRecorderComplete);
        encoder.onAudioDataRecord(LuTestAudio::sineTone(1000, 100), 2);
        encoder.onAudioDataRecord(QByteArray(), 4);
        QCOMPARE(done.count(), 1);
        QCOMPARE(done.at(0).at(0).toBool(), false);
        QVERIFY(!QFileInfo::exists(path));
    }

    void encodeParams()
    {
        LuMp3Encoder encoder;
        QVERIFY(!encoder.setEncodeParams(QStringLiteral("/x/a.mp3")));
        QCOMPARE(encoder.filePath(), QStringLiteral("/x/a.mp3"));
    }

private:
    QTemporaryDir dir;
};

QTEST_GUILESS_MAIN(TestMp3Encoder)
#include "tst_mp3encoder.moc"
