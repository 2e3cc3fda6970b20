// The homework MP3 encoder beside the lame command on the same samples (60 s and 600 s of 16 kHz mono
// speech-like sound): throughput of each, the command's start-up on its own, and the time from the end
// block to the finished file. Every run of the encoder checks that its file is byte for byte the
// command's.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>

#include <cmath>
#include <map>
#include <random>

#include "homework/lump3encoder.h"
#include "support/testmp3.h"

namespace {
constexpr int kRate = 16000;
// Blocks as the capture hands them over: 100 ms.
constexpr int kBlockBytes = 3200;

QTemporaryDir& workDir()
{
    static QTemporaryDir dir;
    return dir;
}

// A voice-like test signal: a wandering fundamental with harmonics, syllable-shaped loudness and a
// little noise; a whole number of 320-sample chunks.
const QByteArray& samples(int seconds)
{
    static std::map<int, QByteArray> cache;
    QByteArray& pcm = cache[seconds];
    if (!pcm.isEmpty())
        return pcm;
    const int count = seconds * kRate;
    pcm.resize(count * 2);
    std::mt19937 random(7);
    std::normal_distribution<double> noise(0.0, 300.0);
    double phase = 0.0;
    for (int i = 0; i < count; ++i) {
        const double t = double(i) / kRate;
        const double pitch = 180.0 + 40.0 * std::sin(2.0 * M_PI * 0.7 * t);
        phase += 2.0 * M_PI * pitch / kRate;
        const double envelope = 0.5 + 0.5 * std::sin(2.0 * M_PI * 3.0 * t);
        const double voice = std::sin(phase) + 0.5 * std::sin(2 * phase) + 0.25 * std::sin(3 * phase);
        const double value = 6000.0 * envelope * voice + noise(random);
        qToLittleEndian<qint16>(qint16(qBound(-32768.0, value, 32767.0)), pcm.data() + 2 * i);
    }
    return pcm;
}

const QByteArray& reference(int seconds)
{
    static std::map<int, QByteArray> cache;
    QByteArray& mp3 = cache[seconds];
    if (mp3.isEmpty())
        mp3 = LuTestMp3::lameReference(samples(seconds), workDir().path());
    return mp3;
}

// Feeds the samples as one stream; the end block's own time goes to endMs.
bool encode(const QByteArray& pcm, const QString& path, double* endMs)
{
    LuMp3Encoder encoder;
    const LuMp3Encoder::InputFormat format;
    encoder.setEncodeParams(path, &format);
    bool ok = false;
    QObject::connect(&encoder, &LuMp3Encoder::signalAudioRecorderComplete, [&](bool done) { ok = done; });
    for (int offset = 0; offset < pcm.size(); offset += kBlockBytes)
        encoder.onAudioDataRecord(pcm.mid(offset, kBlockBytes), offset == 0 ? 1 : 2);
    QElapsedTimer end;
    end.start();
    encoder.onAudioDataRecord(QByteArray(), 4);
    *endMs = end.nsecsElapsed() / 1e6;
    return ok;
}

void BM_Encoder(benchmark::State& state)
{
    const int seconds = int(state.range(0));
    const QByteArray& pcm = samples(seconds);
    const QByteArray& expected = reference(seconds);
    const QString path = QDir(workDir().path()).filePath(QStringLiteral("encoder.mp3"));
    double endMs = 0.0;
    double endTotal = 0.0;
    for (auto _ : state) {
        if (!encode(pcm, path, &endMs)) {
            state.SkipWithError("encoding failed");
            return;
        }
        endTotal += endMs;
    }
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    if (file.readAll() != expected)
        state.SkipWithError("output differs from the lame command's");
    state.counters["audio_s_per_s"]
        = benchmark::Counter(double(seconds), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["end_block_ms"] = endTotal / double(state.iterations());
}

// The command on a file of the same samples, duplicated to stereo; its start-up is included.
void runLame(const QByteArray& mono, const QString& name)
{
    const QString raw = QDir(workDir().path()).filePath(name + QStringLiteral(".raw"));
    const QString mp3 = QDir(workDir().path()).filePath(name + QStringLiteral(".mp3"));
    if (!QFile::exists(raw)) {
        QFile input(raw);
        input.open(QIODevice::WriteOnly);
        input.write(LuTestMp3::monoToStereo(mono));
    }
    QProcess lame;
    lame.start(QStringLiteral("lame"), LuTestMp3::lameArguments(raw, mp3));
    lame.waitForFinished(-1);
}

void BM_LameCommand(benchmark::State& state)
{
    const int seconds = int(state.range(0));
    const QByteArray& pcm = samples(seconds);
    for (auto _ : state)
        runLame(pcm, QStringLiteral("command%1").arg(seconds));
    state.counters["audio_s_per_s"]
        = benchmark::Counter(double(seconds), benchmark::Counter::kIsIterationInvariantRate);
}

// The command's start-up: 20 ms of sound.
void BM_LameStartUp(benchmark::State& state)
{
    const QByteArray pcm = samples(1).left(640);
    for (auto _ : state)
        runLame(pcm, QStringLiteral("startup"));
}

BENCHMARK(BM_Encoder)->Arg(60)->Arg(600)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_LameCommand)->Arg(60)->Arg(600)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_LameStartUp)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    // The encoder's one debug line per stream would drown the table.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
