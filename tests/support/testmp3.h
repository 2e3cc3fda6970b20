#pragma once

#include <QByteArray>
#include <QString>

// MP3 files in tests: decoded with mpg123 (gapless, so the length is the encoded length), looked into
// for LAME's information tag, and made by the lame command as the reference of our encoder.
class LuTestMp3 {
public:
    struct Decoded {
        bool ok = false;
        int sampleRate = 0;
        int channels = 0;
        // Interleaved signed 16-bit little-endian samples.
        QByteArray pcm;

        int frames() const { return channels > 0 ? pcm.size() / 2 / channels : 0; }
        // One channel as mono samples.
        QByteArray channel(int index) const;
    };

    static Decoded decode(const QString& mp3Path);
    // Whether the first frame holds a VBR information tag ("Xing") written by LAME.
    static bool hasVbrInfoTag(const QByteArray& mp3);

    // The lame command line that encodes as the program does, for mono 16 kHz 16-bit input that is
    // duplicated to stereo first.
    static QStringList lameArguments(const QString& rawStereoPath, const QString& mp3Path);
    static QByteArray monoToStereo(const QByteArray& mono);
    // Runs the command on the samples; the MP3 bytes, empty on failure.
    static QByteArray lameReference(const QByteArray& mono, const QString& workDir);
};
