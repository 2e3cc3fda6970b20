#pragma once

#include <QByteArray>
#include <QString>

// Reads a PCM WAV file (8 or 16 bits, any rate, any number of channels) as 16 kHz mono 16-bit
// samples, the format the engine mixes in.
class LuRtcWavFile {
public:
    // False, with an explanation in error, when the file cannot be read or is no PCM WAV.
    static bool read(const QString& path, QByteArray* samples, QString* error = nullptr);
    // Converts interleaved 16-bit samples of the given rate and channels to 16 kHz mono.
    static QByteArray toMono16k(const QByteArray& pcm, int sampleRate, int channels);
};
