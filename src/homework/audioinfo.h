#pragma once

#include <QAudioFormat>
#include <QByteArray>
#include <QIODevice>

// The capture's tap: the audio input writes every captured buffer into it, and it hands each one
// on, as one block, to the MP3 stream and to the evaluation stream (each switched on and off on its
// own) by the block hand-over protocol: status 1 for a stream's first block, 2 for the next ones, and
// an empty block with status 4 when the stream is switched off. Blocks are always 16 kHz mono 16-bit
// signed little-endian (streamFormat()): a buffer in another capture format is converted first. Each
// buffer's peak level goes out as signalAudioVolume, in percent of full scale.
class AudioInfo : public QIODevice {
    Q_OBJECT

public:
    AudioInfo(const QAudioFormat& format, QObject* parent);

    static QAudioFormat streamFormat();

    void start();
    void stop();
    void setMp3Enabled(bool enabled);
    void setEvaluationEnabled(bool enabled);

    quint32 maxAmplitude() const { return m_maxAmplitude; }
    qreal level() const { return m_level; }

signals:
    void signalAudioDataForMp3(const QByteArray& block, int status);
    void signalAudioDataForEvaluation(const QByteArray& block, int status);
    void signalAudioVolume(int level);

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 length) override;

private:
    QByteArray toStreamFormat(const char* data, qint64 length);
    double sampleAt(const char* sample) const;
    qreal peakLevel(const char* data, qint64 length) const;

    QAudioFormat m_format;
    quint32 m_maxAmplitude = 0;
    qreal m_level = 0.0;
    bool m_mp3Enabled = false;
    int m_mp3Status = 4;
    bool m_evaluationEnabled = false;
    int m_evaluationStatus = 4;

    // Conversion state: the capture format's bytes that did not fill a frame, the last mono sample of
    // the previous buffer, and where the next output sample falls, in input samples from the start of
    // the next buffer (-1 is the last sample of the previous one).
    bool m_convert = false;
    QByteArray m_partialFrame;
    double m_previousSample = 0.0;
    double m_position = 0.0;
};
