/*
 * Turns a stream of PCM into a score without keeping the audio. feed cuts the bytes into fixed
 * frames, scoreFrame counts the loud ones, and overall compares their time with the time expected
 * for the text.
 */
#include "platform/speech/luspeechscorer.h"

#include <QRegularExpression>
#include <QStringList>
#include <QtEndian>

#include <algorithm>
#include <cmath>

namespace {
constexpr qint64 kMsPerWord = 500;
constexpr qint64 kMinExpectedMs = 500;
constexpr qint64 kMaxExpectedMs = 8000;
} // namespace

// The frame size is computed from the two members before it, so their declaration order matters.
// 16000 Hz mono gives 320 samples, or 640 bytes.
LuSpeechScorer::LuSpeechScorer(int sampleRate, int channels, const QString& refText)
    : m_sampleRate(std::max(1, sampleRate))
    , m_channels(std::max(1, channels))
    , m_frameBytes(std::max(1, m_sampleRate * frameMs / 1000) * m_channels * 2)
{
    // Three words expect 1500 ms; an empty text expects 500 ms and twenty words stop at 8000 ms.
    const int words = refText.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts).size();
    m_expectedMs = std::clamp(kMsPerWord * words, kMinExpectedMs, kMaxExpectedMs);
}

void LuSpeechScorer::feed(const QByteArray& pcm)
{
    m_samples += pcm.size() / 2 / m_channels;
    m_pending += pcm;
    int offset = 0;
    while (m_pending.size() - offset >= m_frameBytes) {
        scoreFrame(m_pending.constData() + offset);
        offset += m_frameBytes;
    }
    // The incomplete last frame waits for the next feed; it is never scored alone.
    m_pending.remove(0, offset);
}

void LuSpeechScorer::scoreFrame(const char* data)
{
    const int count = m_frameBytes / 2;
    double energy = 0.0;
    for (int i = 0; i < count; ++i) {
        const double x = qFromLittleEndian<qint16>(data + 2 * i) / 32768.0;
        energy += x * x;
    }
    // The mean square is a power, hence the division by 10: -40 dBFS gives 0.0001, an RMS
    // amplitude of about 328 out of 32768.
    const double threshold = std::pow(10.0, voicedDbfs / 10.0);
    if (energy / count >= threshold)
        ++m_voicedFrames;
}

qint64 LuSpeechScorer::durationMs() const
{
    return m_samples * 1000 / m_sampleRate;
}

qint64 LuSpeechScorer::voicedMs() const
{
    return m_voicedFrames * frameMs;
}

int LuSpeechScorer::overall() const
{
    const double ratio = double(voicedMs()) / double(m_expectedMs);
    return int(std::min<qint64>(100, std::llround(100.0 * ratio)));
}
