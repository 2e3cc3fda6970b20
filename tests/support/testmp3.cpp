/*
 * Runs mpg123 and lame as child processes and exchanges audio with them through files. Decoding
 * goes through a temporary WAV file whose chunks are parsed into samples, with ok set only once
 * the data chunk is reached with a known channel count. The reference encoding writes the mono
 * samples as raw stereo, runs lame on them and reads the MP3 back.
 */
#include "support/testmp3.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>

QByteArray LuTestMp3::Decoded::channel(int index) const
{
    QByteArray mono;
    mono.reserve(frames() * 2);
    for (int f = 0; f < frames(); ++f)
        mono.append(pcm.constData() + (f * channels + index) * 2, 2);
    return mono;
}

LuTestMp3::Decoded LuTestMp3::decode(const QString& mp3Path)
{
    Decoded decoded;
    QTemporaryDir dir;
    const QString wav = dir.filePath(QStringLiteral("decoded.wav"));
    QProcess mpg123;
    mpg123.start(QStringLiteral("mpg123"), { QStringLiteral("-q"), QStringLiteral("-w"), wav, mp3Path });
    if (!mpg123.waitForFinished(60000) || mpg123.exitCode() != 0)
        return decoded;
    QFile file(wav);
    if (!file.open(QIODevice::ReadOnly))
        return decoded;
    const QByteArray data = file.readAll();
    // Walk the RIFF chunks for "fmt " and "data".
    if (data.size() < 12 || !data.startsWith("RIFF") || data.mid(8, 4) != "WAVE")
        return decoded;
    int offset = 12;
    while (offset + 8 <= data.size()) {
        const QByteArray id = data.mid(offset, 4);
        const quint32 size = qFromLittleEndian<quint32>(data.constData() + offset + 4);
        const int body = offset + 8;
        if (id == "fmt " && body + 16 <= data.size()) {
            decoded.channels = qFromLittleEndian<quint16>(data.constData() + body + 2);
            decoded.sampleRate = int(qFromLittleEndian<quint32>(data.constData() + body + 4));
        } else if (id == "data") {
            // mpg123 may leave the size open when writing; take what is there.
            decoded.pcm
                = data.mid(body, size == 0xffffffffu ? -1 : int(qMin<quint32>(size, quint32(data.size() - body))));
            // The channel count comes from the format chunk, so that chunk has to precede the data
            // for the result to be ok.
            decoded.ok = decoded.channels > 0;
            return decoded;
        }
        // RIFF chunks are padded to an even length: a chunk of 5 bytes takes up 6.
        offset = body + int(size + (size & 1));
    }
    return decoded;
}

bool LuTestMp3::hasVbrInfoTag(const QByteArray& mp3)
{
    const QByteArray first = mp3.left(512);
    return first.contains("Xing") && first.contains("LAME");
}

QStringList LuTestMp3::lameArguments(const QString& rawStereoPath, const QString& mp3Path)
{
    // Raw input has no header, so the sample rate, width, sign and byte order have to be given
    // here and must match what monoToStereo() produces.
    return { QStringLiteral("-r"), QStringLiteral("-s"), QStringLiteral("16"), QStringLiteral("--bitwidth"),
        QStringLiteral("16"), QStringLiteral("--signed"), QStringLiteral("--little-endian"), QStringLiteral("-m"),
        QStringLiteral("s"), QStringLiteral("--scale"), QStringLiteral("1.8"), QStringLiteral("-q"),
        QStringLiteral("5"), QStringLiteral("-V"), QStringLiteral("4"), QStringLiteral("--noreplaygain"),
        QStringLiteral("--resample"), QStringLiteral("16"), QStringLiteral("--silent"), rawStereoPath, mp3Path };
}

QByteArray LuTestMp3::monoToStereo(const QByteArray& mono)
{
    QByteArray stereo;
    stereo.reserve(mono.size() * 2);
    // Each 2-byte sample is written twice, left then right; an odd last byte is dropped.
    for (int i = 0; i + 1 < mono.size(); i += 2) {
        stereo.append(mono.constData() + i, 2);
        stereo.append(mono.constData() + i, 2);
    }
    return stereo;
}

QByteArray LuTestMp3::lameReference(const QByteArray& mono, const QString& workDir)
{
    const QString raw = QDir(workDir).filePath(QStringLiteral("reference.raw"));
    const QString mp3 = QDir(workDir).filePath(QStringLiteral("reference.mp3"));
    QFile input(raw);
    if (!input.open(QIODevice::WriteOnly | QIODevice::Truncate) || input.write(monoToStereo(mono)) < 0)
        return QByteArray();
    // Closing flushes the buffered samples to disk before lame reads the file.
    input.close();
    QProcess lame;
    lame.start(QStringLiteral("lame"), lameArguments(raw, mp3));
    if (!lame.waitForFinished(120000) || lame.exitCode() != 0)
        return QByteArray();
    QFile output(mp3);
    return output.open(QIODevice::ReadOnly) ? output.readAll() : QByteArray();
}
