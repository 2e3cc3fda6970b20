#pragma once

#include <QByteArray>
#include <QString>

// The local kit's scoring of one evaluation, fed as the audio arrives: whole 20 ms frames of 16-bit
// samples at or above -40 dBFS count as voiced; the expected time is 500 ms per word of the reference
// text, kept between 500 and 8000 ms.
class LuSpeechScorer {
public:
    LuSpeechScorer(int sampleRate, int channels, const QString& refText);

    void feed(const QByteArray& pcm);
    int overall() const;
    qint64 durationMs() const;
    qint64 voicedMs() const;
    qint64 expectedMs() const { return m_expectedMs; }

    static constexpr int frameMs = 20;
    static constexpr double voicedDbfs = -40.0;

private:
    void scoreFrame(const char* data);

    int m_sampleRate;
    int m_channels;
    int m_frameBytes;
    qint64 m_expectedMs;
    qint64 m_samples = 0;
    qint64 m_voicedFrames = 0;
    QByteArray m_pending;
};
