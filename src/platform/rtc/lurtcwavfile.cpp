/*
 * Reads a WAV file into 16-bit mono samples at 16000 a second. The reader walks the file's chunks
 * to find the format and the sample data, widens 8-bit samples to 16 bits and passes the result to
 * toMono16k, which averages the channels and then resamples by linear interpolation. A refused
 * file gives false and a short reason, and leaves the caller's samples untouched.
 */
#include "platform/rtc/lurtcwavfile.h"

#include <QFile>
#include <QtEndian>

#include <cstring>
#include <vector>

namespace {
constexpr int s_targetRate = 16000;
// Sound files of the engine are short clips; a larger file is refused rather than held in memory.
constexpr qint64 s_maxFileBytes = 64 * 1024 * 1024;

bool fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}
} // namespace

QByteArray LuRtcWavFile::toMono16k(const QByteArray& pcm, int sampleRate, int channels)
{
    if (sampleRate <= 0 || channels <= 0)
        return {};
    const auto* in = reinterpret_cast<const qint16*>(pcm.constData());
    // An incomplete last frame is dropped: 10 bytes of stereo are 2 frames.
    const qint64 frames = pcm.size() / (2 * channels);
    std::vector<double> mono(static_cast<size_t>(frames));
    for (qint64 i = 0; i < frames; ++i) {
        int sum = 0;
        for (int c = 0; c < channels; ++c)
            sum += in[i * channels + c];
        mono[size_t(i)] = double(sum) / channels;
    }
    if (sampleRate == s_targetRate) {
        QByteArray out(int(frames * 2), Qt::Uninitialized);
        auto* o = reinterpret_cast<qint16*>(out.data());
        for (qint64 i = 0; i < frames; ++i)
            o[i] = qint16(mono[size_t(i)]);
        return out;
    }
    const qint64 outFrames = frames * s_targetRate / sampleRate;
    QByteArray out(int(outFrames * 2), Qt::Uninitialized);
    auto* o = reinterpret_cast<qint16*>(out.data());
    for (qint64 i = 0; i < outFrames; ++i) {
        // From 44100, output 1 lies at 2.75625 in the input, so it is 0.75625 of the way from
        // frame 2 to frame 3.
        const double position = double(i) * sampleRate / s_targetRate;
        const qint64 index = qint64(position);
        const double fraction = position - double(index);
        // The frame after the position can lie past the end; the last one is then used again.
        const double a = mono[size_t(qMin(index, frames - 1))];
        const double b = mono[size_t(qMin(index + 1, frames - 1))];
        o[i] = qint16(a + (b - a) * fraction);
    }
    return out;
}

bool LuRtcWavFile::read(const QString& path, QByteArray* samples, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(error, QStringLiteral("cannot open"));
    if (file.size() > s_maxFileBytes)
        return fail(error, QStringLiteral("too large"));
    const QByteArray data = file.readAll();
    if (data.size() < 12 || !data.startsWith("RIFF") || data.mid(8, 4) != "WAVE")
        return fail(error, QStringLiteral("not a WAV file"));

    // Left at zero when there is no usable fmt chunk, which the format check below then refuses.
    int format = 0;
    int channels = 0;
    int rate = 0;
    int bits = 0;
    QByteArray body;
    int offset = 12;
    while (offset + 8 <= data.size()) {
        const QByteArray id = data.mid(offset, 4);
        const quint32 length = qFromLittleEndian<quint32>(data.constData() + offset + 4);
        const int start = offset + 8;
        // Compared unsigned and before any cast to int, so that a huge length cannot turn negative
        // and move the offset backwards.
        if (length > quint32(data.size() - start)) {
            // A truncated last chunk: keep what is there.
            if (id == "data")
                body = data.mid(start);
            break;
        }
        if (id == "fmt " && length >= 16) {
            format = qFromLittleEndian<quint16>(data.constData() + start);
            channels = qFromLittleEndian<quint16>(data.constData() + start + 2);
            rate = int(qFromLittleEndian<quint32>(data.constData() + start + 4));
            bits = qFromLittleEndian<quint16>(data.constData() + start + 14);
        } else if (id == "data") {
            body = data.mid(start, int(length));
        }
        // Chunks are padded to even length: one whose 5 bytes start at 20 is followed by the next
        // at 26.
        offset = start + int(length) + int(length & 1);
    }
    // 1 is integer PCM; 0xFFFE (extensible) carries integer PCM in the files sox and others write.
    if ((format != 1 && format != 0xFFFE) || channels <= 0 || channels > 8 || rate < 1000 || rate > 384000)
        return fail(error, QStringLiteral("unsupported format"));
    QByteArray pcm16;
    if (bits == 16) {
        pcm16 = body.left(body.size() - body.size() % (2 * channels));
    } else if (bits == 8) {
        pcm16.resize(body.size() * 2);
        auto* o = reinterpret_cast<qint16*>(pcm16.data());
        // 8-bit samples are unsigned around 128: 0 becomes -32768, 128 becomes 0 and 255 becomes
        // 32512.
        for (int i = 0; i < body.size(); ++i)
            o[i] = qint16((int(quint8(body.at(i))) - 128) << 8);
    } else {
        return fail(error, QStringLiteral("unsupported sample size"));
    }
    *samples = toMono16k(pcm16, rate, channels);
    // A file with a valid format and no data chunk succeeds too, with empty samples.
    return true;
}
