/*
 * Acts as a write-only device for captured audio: each write is converted to 16 kHz mono 16-bit
 * blocks, offered to two independent streams, one for MP3 and one for evaluation, and measured for
 * a volume signal. A stream marks its first block 1, later ones 2, and ends with an empty block
 * marked 4 when it is switched off. Leftover bytes, the read position and the last sample carry
 * over between writes, so buffers must arrive in order.
 */
#include "homework/audioinfo.h"

#include <QtEndian>

#include <cmath>
#include <cstring>

namespace {
constexpr int kStreamRate = 16000;

// Here the result is only compared with 0, which marks a sample layout that can be neither
// converted nor measured.
quint32 maxAmplitudeOf(const QAudioFormat& format)
{
    switch (format.sampleSize()) {
    case 8:
        if (format.sampleType() == QAudioFormat::SignedInt)
            return 127;
        if (format.sampleType() == QAudioFormat::UnSignedInt)
            return 255;
        break;
    case 16:
        if (format.sampleType() == QAudioFormat::SignedInt)
            return 32767;
        if (format.sampleType() == QAudioFormat::UnSignedInt)
            return 65535;
        break;
    case 32:
        if (format.sampleType() == QAudioFormat::SignedInt || format.sampleType() == QAudioFormat::Float)
            return 2147483647;
        if (format.sampleType() == QAudioFormat::UnSignedInt)
            return 4294967295U;
        break;
    default:
        break;
    }
    return 0;
}

template <typename T> T readValue(const char* data, QAudioFormat::Endian order)
{
    return order == QAudioFormat::LittleEndian ? qFromLittleEndian<T>(data) : qFromBigEndian<T>(data);
}
} // namespace

AudioInfo::AudioInfo(const QAudioFormat& format, QObject* parent)
    : QIODevice(parent)
    , m_format(format)
    , m_maxAmplitude(maxAmplitudeOf(format))
{
    // Any difference counts, be it rate, channels, sample layout, byte order or codec; an exact
    // match passes through unchanged.
    m_convert = format != streamFormat();
}

QAudioFormat AudioInfo::streamFormat()
{
    QAudioFormat format;
    format.setSampleRate(kStreamRate);
    format.setChannelCount(1);
    format.setSampleSize(16);
    format.setSampleType(QAudioFormat::SignedInt);
    format.setByteOrder(QAudioFormat::LittleEndian);
    format.setCodec(QStringLiteral("audio/pcm"));
    return format;
}

void AudioInfo::start()
{
    open(QIODevice::WriteOnly);
}

void AudioInfo::stop()
{
    close();
}

void AudioInfo::setMp3Enabled(bool enabled)
{
    const bool wasEnabled = m_mp3Enabled;
    m_mp3Enabled = enabled;
    // One end block per stream: only a stream that was on is ended.
    if (!enabled && wasEnabled) {
        emit signalAudioDataForMp3(QByteArray(), 4);
        // Makes writeData mark the first block after switching on again with 1.
        m_mp3Status = 4;
    }
}

void AudioInfo::setEvaluationEnabled(bool enabled)
{
    const bool wasEnabled = m_evaluationEnabled;
    m_evaluationEnabled = enabled;
    if (!enabled && wasEnabled) {
        emit signalAudioDataForEvaluation(QByteArray(), 4);
        m_evaluationStatus = 4;
    }
}

qint64 AudioInfo::readData(char* data, qint64 maxSize)
{
    Q_UNUSED(data);
    Q_UNUSED(maxSize);
    return 0;
}

double AudioInfo::sampleAt(const char* sample) const
{
    const QAudioFormat::Endian order = m_format.byteOrder();
    switch (m_format.sampleSize()) {
    case 8:
        // Unsigned samples have their silence in the middle: 128 becomes 0.0, 0 becomes -1.0 and
        // 255 about 0.992.
        if (m_format.sampleType() == QAudioFormat::UnSignedInt)
            return (quint8(*sample) - 128) / 128.0;
        return qint8(*sample) / 128.0;
    case 16:
        if (m_format.sampleType() == QAudioFormat::UnSignedInt)
            return (int(readValue<quint16>(sample, order)) - 32768) / 32768.0;
        return readValue<qint16>(sample, order) / 32768.0;
    case 32:
        if (m_format.sampleType() == QAudioFormat::Float) {
            // The byte order is settled on the integer bits before they are copied into a float.
            // NaN and infinity become 0, since one such sample would spoil the mono sum and the
            // interpolation.
            const quint32 bits = readValue<quint32>(sample, order);
            float value;
            std::memcpy(&value, &bits, sizeof value);
            return std::isfinite(value) ? qBound(-1.0, double(value), 1.0) : 0.0;
        }
        if (m_format.sampleType() == QAudioFormat::UnSignedInt)
            return (double(readValue<quint32>(sample, order)) - 2147483648.0) / 2147483648.0;
        return readValue<qint32>(sample, order) / 2147483648.0;
    default:
        return 0.0;
    }
}

qreal AudioInfo::peakLevel(const char* data, qint64 length) const
{
    const int sampleBytes = m_format.sampleSize() / 8;
    double peak = 0.0;
    // Needs a sample size of at least 8 bits, or the offset would never advance; writeData ensures
    // it by testing m_maxAmplitude. An incomplete sample at the end is left out.
    for (qint64 offset = 0; offset + sampleBytes <= length; offset += sampleBytes)
        peak = qMax(peak, std::fabs(sampleAt(data + offset)));
    return qMin(peak, 1.0);
}

QByteArray AudioInfo::toStreamFormat(const char* data, qint64 length)
{
    if (!m_convert)
        return QByteArray(data, int(length));
    const int channels = m_format.channelCount();
    const int frameBytes = m_format.sampleSize() / 8 * channels;
    if (m_maxAmplitude == 0 || frameBytes <= 0 || m_format.sampleRate() <= 0)
        return QByteArray();

    // Whole frames, mixed down to mono.
    m_partialFrame.append(data, int(length));
    // Buffers may end inside a frame: 10 bytes of 16-bit stereo give 2 frames, and the last 2
    // bytes wait for the next write.
    const int frames = m_partialFrame.size() / frameBytes;
    QVector<double> mono(frames);
    const int sampleBytes = m_format.sampleSize() / 8;
    for (int f = 0; f < frames; ++f) {
        const char* frame = m_partialFrame.constData() + f * frameBytes;
        double sum = 0.0;
        for (int c = 0; c < channels; ++c)
            sum += sampleAt(frame + c * sampleBytes);
        mono[f] = sum / channels;
    }
    m_partialFrame.remove(0, frames * frameBytes);

    // Linear interpolation to 16 kHz, continued across buffers.
    const double step = double(m_format.sampleRate()) / kStreamRate;
    QByteArray out;
    out.reserve(int(frames / step + 2) * 2);
    // The position counts source frames from the start of this buffer. At 24 kHz the step is 1.5,
    // so 5 frames starting at 0 are read at 0, 1.5 and 3; 4.5 lies past the last frame and is
    // carried over as -0.5.
    while (frames > 0 && m_position <= frames - 1) {
        // Must be floor, as a cast alone would turn -0.5 into 0. With index -1 and fraction 0.5
        // the value lies halfway between the previous buffer's last sample and mono[0].
        const int index = int(std::floor(m_position));
        const double fraction = m_position - index;
        const double a = index < 0 ? m_previousSample : mono[index];
        // On the last frame the fraction is 0, so the repeated sample adds nothing and merely
        // keeps the index in range.
        const double b = mono[qMin(index + 1, frames - 1)];
        const double value = a + (b - a) * fraction;
        // Full scale 1.0 gives 32768, one more than qint16 holds, and is held at 32767.
        const qint16 sample = qint16(qBound(-32768L, std::lround(value * 32768.0), 32767L));
        char bytes[2];
        qToLittleEndian<qint16>(sample, bytes);
        out.append(bytes, 2);
        m_position += step;
    }
    if (frames > 0) {
        m_position -= frames;
        m_previousSample = mono[frames - 1];
    }
    return out;
}

qint64 AudioInfo::writeData(const char* data, qint64 length)
{
    const QByteArray block = toStreamFormat(data, length);
    // A short write may yield no samples; it is not passed on, as an empty block belongs to the
    // end mark.
    if (!block.isEmpty()) {
        if (m_mp3Enabled) {
            emit signalAudioDataForMp3(block, m_mp3Status == 4 ? 1 : 2);
            m_mp3Status = 2;
        }
        if (m_evaluationEnabled) {
            emit signalAudioDataForEvaluation(block, m_evaluationStatus == 4 ? 1 : 2);
            m_evaluationStatus = 2;
        }
    }
    // For an unsupported layout the level keeps its old value, yet the volume signal still goes
    // out. A peak of 0.5 is sent as 50.
    if (m_maxAmplitude != 0)
        m_level = peakLevel(data, length);
    emit signalAudioVolume(int(std::lround(m_level * 100.0)));
    // Reports all bytes as taken, including those held back or dropped, so that the writer does
    // not see a short write.
    return length;
}
