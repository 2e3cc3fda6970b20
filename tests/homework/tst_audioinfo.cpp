/*
 * Feeds synthetic sine tones to an AudioInfo tap and checks, through signal spies, what comes out.
 * toneIn() renders a tone in a format built by makeFormat(), a test passes it to write() whole or
 * in pieces, and statuses() and joined() turn the recorded signals into values to compare. The
 * checks follow write() without running an event loop, so they rely on the signals being emitted
 * during the call. The spies are attached before the first write, since a spy records only later
 * emissions.
 */
#include <QSignalSpy>
#include <QtEndian>
#include <QtTest>

#include <cmath>
#include <cstring>

#include "homework/audioinfo.h"
#include "support/testaudio.h"

namespace {
QAudioFormat makeFormat(int rate, int channels, int bits, QAudioFormat::SampleType type,
    QAudioFormat::Endian order = QAudioFormat::LittleEndian)
{
    QAudioFormat format;
    format.setSampleRate(rate);
    format.setChannelCount(channels);
    format.setSampleSize(bits);
    format.setSampleType(type);
    format.setByteOrder(order);
    // QAudioFormat::isValid() is false while the codec is empty.
    format.setCodec(QStringLiteral("audio/pcm"));
    return format;
}

// Appends one sample in the byte order of the format under test, whatever the order of the host.
template <typename T> void put(QByteArray& out, T value, QAudioFormat::Endian order)
{
    char bytes[sizeof(T)];
    if (order == QAudioFormat::LittleEndian)
        qToLittleEndian<T>(value, bytes);
    else
        qToBigEndian<T>(value, bytes);
    out.append(bytes, int(sizeof(T)));
}

// A sine tone of amplitude 0.5 in the given format, the same on every channel.
QByteArray toneIn(const QAudioFormat& format, double hz, int milliseconds)
{
    QByteArray out;
    // Integer division drops a partial frame. The product must fit an int: at 48000 Hz that allows
    // about 44 seconds.
    const int frames = format.sampleRate() * milliseconds / 1000;
    for (int i = 0; i < frames; ++i) {
        const double value = 0.5 * std::sin(2.0 * M_PI * hz * i / format.sampleRate());
        for (int c = 0; c < format.channelCount(); ++c) {
            switch (format.sampleSize()) {
            case 8:
                // Unsigned samples are centred on half the range, not on zero: the peak 0.5 * 127
                // = 63.5 rounds to 64 and is stored as 192, the trough as 64.
                if (format.sampleType() == QAudioFormat::UnSignedInt)
                    out.append(char(quint8(128 + std::lround(value * 127))));
                else
                    out.append(char(qint8(std::lround(value * 127))));
                break;
            case 16:
                if (format.sampleType() == QAudioFormat::UnSignedInt)
                    put<quint16>(out, quint16(32768 + std::lround(value * 32767)), format.byteOrder());
                else
                    put<qint16>(out, qint16(std::lround(value * 32767)), format.byteOrder());
                break;
            case 32:
                if (format.sampleType() == QAudioFormat::Float) {
                    const float f = float(value);
                    quint32 bits;
                    // Copies the bit pattern so that put() can order its bytes; converting the
                    // value instead would turn 0.5 into 0.
                    std::memcpy(&bits, &f, sizeof bits);
                    put<quint32>(out, bits, format.byteOrder());
                } else if (format.sampleType() == QAudioFormat::UnSignedInt) {
                    // The offset is added as a double because the sum, up to about 3221225472,
                    // does not fit a signed 32-bit integer.
                    put<quint32>(out, quint32(2147483648.0 + std::llround(value * 2147483647.0)), format.byteOrder());
                } else {
                    put<qint32>(out, qint32(std::lround(value * 2147483647.0)), format.byteOrder());
                }
                break;
            default:
                // Other sizes get silence of the right length, three zero bytes a sample for
                // 24-bit.
                out.append(QByteArray(format.sampleSize() / 8, '\0'));
            }
        }
    }
    return out;
}

// The second signal argument of each call, in order: 1 for a first block, 2 for a following one, 4
// for the end.
QList<int> statuses(const QSignalSpy& spy)
{
    QList<int> list;
    for (const QList<QVariant>& call : spy)
        list.append(call.at(1).toInt());
    return list;
}

QByteArray joined(const QSignalSpy& spy)
{
    QByteArray all;
    for (const QList<QVariant>& call : spy)
        all += call.at(0).toByteArray();
    return all;
}
} // namespace

// The capture tap: the block hand-over protocol of its two streams, the conversion of other capture
// formats to 16 kHz mono 16-bit, and the level.
class TestAudioInfo : public QObject {
    Q_OBJECT

private slots:
    void streams()
    {
        AudioInfo tap(AudioInfo::streamFormat(), nullptr);
        tap.start();
        QSignalSpy mp3(&tap, &AudioInfo::signalAudioDataForMp3);
        QSignalSpy evaluation(&tap, &AudioInfo::signalAudioDataForEvaluation);
        const QByteArray block = LuTestAudio::sineTone(440, 20);
        tap.write(block);
        QVERIFY(mp3.isEmpty() && evaluation.isEmpty());

        // The two streams are switched off one block apart, which shows that they are independent:
        // mp3 gets three blocks and its end, evaluation four and its end.
        tap.setMp3Enabled(true);
        tap.setEvaluationEnabled(true);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(tap.write(block), qint64(block.size()));
        tap.setMp3Enabled(false);
        tap.write(block);
        tap.setEvaluationEnabled(false);
        // Switching off a stream that is off ends nothing more.
        tap.setMp3Enabled(false);
        tap.setEvaluationEnabled(false);
        QCOMPARE(statuses(mp3), (QList<int> { 1, 2, 2, 4 }));
        QCOMPARE(statuses(evaluation), (QList<int> { 1, 2, 2, 2, 4 }));
        // The end is reported with no audio, so a receiver must not expect samples with status 4.
        QVERIFY(mp3.last().at(0).toByteArray().isEmpty());
        QCOMPARE(mp3.first().at(0).toByteArray(), block);

        // A stream switched on again starts with a first block.
        tap.setMp3Enabled(true);
        tap.write(block);
        QCOMPARE(statuses(mp3).last(), 1);
    }

    void conversion_data()
    {
        QTest::addColumn<QAudioFormat>("format");
        QTest::addColumn<int>("bufferBytes");
        QTest::newRow("48 kHz stereo float") << makeFormat(48000, 2, 32, QAudioFormat::Float) << 3840;
        // A frame is 4 bytes here, so 1001 bytes are 250 frames and one byte: the cuts fall inside
        // samples, and the tap has to carry the remainder into the next write.
        QTest::newRow("44.1 kHz stereo 16-bit, odd buffers")
            << makeFormat(44100, 2, 16, QAudioFormat::SignedInt) << 1001;
        QTest::newRow("8 kHz mono unsigned 8-bit") << makeFormat(8000, 1, 8, QAudioFormat::UnSignedInt) << 160;
        QTest::newRow("22.05 kHz big-endian 16-bit")
            << makeFormat(22050, 1, 16, QAudioFormat::SignedInt, QAudioFormat::BigEndian) << 882;
        QTest::newRow("16 kHz mono 32-bit") << makeFormat(16000, 1, 32, QAudioFormat::SignedInt) << 1280;
        QTest::newRow("16 kHz mono unsigned 16-bit") << makeFormat(16000, 1, 16, QAudioFormat::UnSignedInt) << 640;
    }
    void conversion()
    {
        QFETCH(QAudioFormat, format);
        QFETCH(int, bufferBytes);
        AudioInfo tap(format, nullptr);
        tap.start();
        QSignalSpy mp3(&tap, &AudioInfo::signalAudioDataForMp3);
        QSignalSpy evaluation(&tap, &AudioInfo::signalAudioDataForEvaluation);
        tap.setMp3Enabled(true);
        tap.setEvaluationEnabled(true);
        const QByteArray captured = toneIn(format, 1000, 1000);
        for (int offset = 0; offset < captured.size(); offset += bufferBytes)
            tap.write(captured.mid(offset, bufferBytes));

        const QByteArray stream = joined(mp3);
        QCOMPARE(stream, joined(evaluation));
        // One second at 16 kHz is 16000 samples of two bytes; resampling may gain or lose two at
        // the ends.
        QVERIFY2(qAbs(stream.size() / 2 - 16000) <= 2, qPrintable(QString::number(stream.size() / 2)));
        QVERIFY(LuTestAudio::containsTone(stream, 16000, 1000));
        // Both channels carry the same tone, so mixing them by adding without halving would be
        // about 6 dB too loud and fail here.
        QVERIFY(qAbs(LuTestAudio::levelDbfs(stream) - LuTestAudio::levelDbfs(LuTestAudio::sineTone(1000, 1000))) < 1.0);
        QCOMPARE(statuses(mp3).first(), 1);
    }

    void passThrough()
    {
        AudioInfo tap(AudioInfo::streamFormat(), nullptr);
        tap.start();
        QSignalSpy mp3(&tap, &AudioInfo::signalAudioDataForMp3);
        tap.setMp3Enabled(true);
        // 333 bytes are 166 samples and one byte over. Input already in the stream format must
        // come out unchanged, with the half sample included.
        const QByteArray odd = LuTestAudio::sineTone(440, 20).left(333);
        tap.write(odd);
        QCOMPARE(mp3.first().at(0).toByteArray(), odd);
    }

    void level_data()
    {
        QTest::addColumn<QAudioFormat>("format");
        QTest::addColumn<quint32>("maxAmplitude");
        QTest::addColumn<int>("volume");
        // The tone peaks at half of full scale, hence a volume of 50 for signed and unsigned
        // formats alike, though maxAmplitude is the whole range for unsigned ones.
        QTest::newRow("8-bit signed") << makeFormat(16000, 1, 8, QAudioFormat::SignedInt) << 127u << 50;
        QTest::newRow("8-bit unsigned") << makeFormat(16000, 1, 8, QAudioFormat::UnSignedInt) << 255u << 50;
        QTest::newRow("16-bit signed") << AudioInfo::streamFormat() << 32767u << 50;
        QTest::newRow("16-bit unsigned") << makeFormat(16000, 2, 16, QAudioFormat::UnSignedInt) << 65535u << 50;
        QTest::newRow("32-bit signed") << makeFormat(48000, 2, 32, QAudioFormat::SignedInt) << 2147483647u << 50;
        QTest::newRow("32-bit float") << makeFormat(48000, 2, 32, QAudioFormat::Float) << 2147483647u << 50;
        QTest::newRow("32-bit unsigned") << makeFormat(48000, 1, 32, QAudioFormat::UnSignedInt) << 4294967295u << 50;
        QTest::newRow("24-bit: not measured") << makeFormat(48000, 1, 24, QAudioFormat::SignedInt) << 0u << 0;
    }
    void level()
    {
        QFETCH(QAudioFormat, format);
        QFETCH(quint32, maxAmplitude);
        QFETCH(int, volume);
        AudioInfo tap(format, nullptr);
        QCOMPARE(tap.maxAmplitude(), maxAmplitude);
        tap.start();
        QSignalSpy levels(&tap, &AudioInfo::signalAudioVolume);
        QSignalSpy mp3(&tap, &AudioInfo::signalAudioDataForMp3);
        tap.setMp3Enabled(true);
        // 20 ms of 1000 Hz are 20 whole periods, so the peak is certain to be in this single
        // block.
        tap.write(toneIn(format, 1000, 20));
        // One write gives one level report, even for the format that cannot be measured, which
        // reports 0.
        QCOMPARE(levels.count(), 1);
        QVERIFY(qAbs(levels.first().at(0).toInt() - volume) <= 1);
        // Audio that cannot be read is not handed on.
        QCOMPARE(mp3.isEmpty(), maxAmplitude == 0);
    }
};

// Needs no display, as only a core application is created. The moc include below is required
// because the Q_OBJECT class is declared in a source file.
QTEST_GUILESS_MAIN(TestAudioInfo)
#include "tst_audioinfo.moc"
