/*
 * Checks the tone detector on generated sound, then plays a tone into each of the two test sinks
 * and listens at the matching source. The detector rows work on bytes in memory, whereas
 * soundPaths needs the test sound server and is skipped without it.
 */
#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

#include "support/testaudio.h"

// The sound helpers that the audio tests rely on: a tone is told from silence and from another
// tone, and the test daemon's two paths (into the microphone, out of the speaker) really carry sound.
class TestAudioHelpers : public QObject {
    Q_OBJECT

private slots:
    void toneDetection_data()
    {
        QTest::addColumn<QByteArray>("pcm");
        QTest::addColumn<double>("hz");
        QTest::addColumn<bool>("found");
        QTest::newRow("the tone") << LuTestAudio::sineTone(1000, 300) << 1000.0 << true;
        QTest::newRow("another tone") << LuTestAudio::sineTone(1500, 300) << 1000.0 << false;
        QTest::newRow("silence") << LuTestAudio::silence(300) << 1000.0 << false;
        // The frequency is the one looked for, so only the tiny amplitude can make the detector
        // say no.
        QTest::newRow("too quiet") << LuTestAudio::sineTone(1000, 300, 16000, 0.001) << 1000.0 << false;
        QTest::newRow("tone after silence")
            << LuTestAudio::silence(500) + LuTestAudio::sineTone(700, 200) << 700.0 << true;
    }
    void toneDetection()
    {
        QFETCH(QByteArray, pcm);
        QFETCH(double, hz);
        QFETCH(bool, found);
        QCOMPARE(LuTestAudio::containsTone(pcm, 16000, hz), found);
    }

    void soundPaths_data()
    {
        QTest::addColumn<QString>("sink");
        QTest::addColumn<QString>("recorded");
        QTest::newRow("into the microphone") << LuTestAudio::microphoneSink() << LuTestAudio::microphoneSource();
        QTest::newRow("out of the speaker")
            << LuTestAudio::speakerSink() << LuTestAudio::speakerSink() + QStringLiteral(".monitor");
    }
    void soundPaths()
    {
        if (!LuTestAudio::available())
            QSKIP("no test sound server");
        QFETCH(QString, sink);
        QFETCH(QString, recorded);
        LuMonitorRecorder recorder;
        QVERIFY(recorder.startSource(recorded));
        // Listens before playing: a tone already in the air would make the later check
        // meaningless.
        QVERIFY(!recorder.heardToneWithin(880, 300));
        QProcess* player = LuTestAudio::play(LuTestAudio::sineTone(880, 800), 16000, sink, this);
        QVERIFY(player);
        QVERIFY(recorder.waitForTone(880, 5000));
        // The recording that holds 880 Hz must not also pass for 1320 Hz, or the detector would be
        // answering to any loud sound.
        QVERIFY(!LuTestAudio::containsTone(recorder.samples(), LuMonitorRecorder::s_sampleRate, 1320));
        player->waitForFinished(5000);
    }
};

// No widgets here, so a QCoreApplication is enough for the process and the signals.
QTEST_GUILESS_MAIN(TestAudioHelpers)
#include "tst_testaudio.moc"
