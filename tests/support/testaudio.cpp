/*
 * Generates, plays, records and measures 16-bit mono sound, using the PulseAudio command line
 * tools as child processes. A test plays samples with pacat while the recorder gathers the output
 * of parec, and the analysis then searches that recording window by window for a tone. The module
 * classes change the set of devices through pactl and undo the change in their destructors.
 * Recording and playing depend on the caller's event loop, which moves the data to and from the
 * processes.
 */
#include "support/testaudio.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QtEndian>
#include <QtTest>

#include <cmath>

#include "homework/luaudioinputcontroller.h"

namespace {

qint16 sampleAt(const QByteArray& pcm, int index)
{
    return qFromLittleEndian<qint16>(pcm.constData() + 2 * index);
}

QString pactl(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral("pactl"), arguments);
    // Neither a timeout nor the exit code is reported; a tool that cannot start simply gives an
    // empty text.
    process.waitForFinished(10000);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

} // namespace

bool LuTestAudio::available()
{
    if (qEnvironmentVariableIsEmpty("LU_TEST_PULSE"))
        return false;
    QProcess info;
    info.start(QStringLiteral("pactl"), { QStringLiteral("info") });
    return info.waitForFinished(5000) && info.exitStatus() == QProcess::NormalExit && info.exitCode() == 0;
}

QByteArray LuTestAudio::sineTone(double hz, int milliseconds, int sampleRate, double amplitude)
{
    // The product is taken in 64 bits because at 16000 Hz an int would overflow after about 134
    // seconds. 100 ms at that rate gives 1600 samples, 3200 bytes.
    const int count = int(qint64(sampleRate) * milliseconds / 1000);
    QByteArray pcm(count * 2, Qt::Uninitialized);
    for (int i = 0; i < count; ++i) {
        const double value = amplitude * 32767.0 * std::sin(2.0 * M_PI * hz * i / sampleRate);
        qToLittleEndian<qint16>(qint16(std::lround(value)), pcm.data() + 2 * i);
    }
    return pcm;
}

QByteArray LuTestAudio::silence(int milliseconds, int sampleRate)
{
    return QByteArray(int(qint64(sampleRate) * milliseconds / 1000) * 2, '\0');
}

bool LuTestAudio::writeWav(const QString& path, const QByteArray& pcm, int sampleRate)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QByteArray header;
    QDataStream out(&header, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("RIFF", 4);
    // The RIFF size leaves out the first 8 bytes of the file: 4 for "WAVE", 24 for the format
    // chunk and 8 for the data chunk's header make 36, plus the samples.
    out << quint32(36 + pcm.size());
    out.writeRawData("WAVEfmt ", 8);
    out << quint32(16) << quint16(1) << quint16(1) << quint32(sampleRate) << quint32(sampleRate * 2) << quint16(2)
        << quint16(16);
    out.writeRawData("data", 4);
    out << quint32(pcm.size());
    return file.write(header) == header.size() && file.write(pcm) == pcm.size();
}

QProcess* LuTestAudio::play(const QByteArray& pcm, int sampleRate, const QString& sink, QObject* parent)
{
    auto* player = new QProcess(parent);
    player->start(QStringLiteral("pacat"),
        { QStringLiteral("--playback"), QStringLiteral("--device=") + sink, QStringLiteral("--format=s16le"),
            QStringLiteral("--rate=%1").arg(sampleRate), QStringLiteral("--channels=1"), QStringLiteral("--raw"),
            QStringLiteral("--latency-msec=20") });
    if (!player->waitForStarted(5000)) {
        delete player;
        return nullptr;
    }
    // Without a parent the player deletes itself after it has finished, so the caller must not use
    // the pointer beyond that.
    if (!parent)
        QObject::connect(
            player, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), player, &QObject::deleteLater);
    player->write(pcm);
    // The channel closes once the buffered samples are written; pacat then sees the end of its
    // input and can finish.
    player->closeWriteChannel();
    return player;
}

double LuTestAudio::toneShare(const QByteArray& pcm, int sampleRate, double hz)
{
    const int count = pcm.size() / 2;
    if (count == 0)
        return 0.0;
    // The Goertzel recurrence needs just the last two states to get the power at one frequency.
    // Dividing by the energy makes the result independent of loudness: two equally strong tones
    // give about 0.5 each.
    const double coefficient = 2.0 * std::cos(2.0 * M_PI * hz / sampleRate);
    double s1 = 0.0, s2 = 0.0, energy = 0.0;
    for (int i = 0; i < count; ++i) {
        const double x = sampleAt(pcm, i);
        energy += x * x;
        const double s0 = x + coefficient * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    if (energy <= 0.0)
        return 0.0;
    const double power = s1 * s1 + s2 * s2 - coefficient * s1 * s2;
    // A pure tone of amplitude A gives power (A N / 2)^2 and energy A^2 N / 2.
    return power / (energy * count / 2.0);
}

double LuTestAudio::levelDbfs(const QByteArray& pcm)
{
    const int count = pcm.size() / 2;
    double energy = 0.0;
    for (int i = 0; i < count; ++i) {
        const double x = sampleAt(pcm, i) / 32768.0;
        energy += x * x;
    }
    // The logarithm of zero is avoided here. Otherwise the mean square is converted: a sine of
    // amplitude 0.5 has 0.125, about -9 dBFS.
    if (count == 0 || energy <= 0.0)
        return -120.0;
    return 10.0 * std::log10(energy / count);
}

bool LuTestAudio::containsTone(const QByteArray& pcm, int sampleRate, double hz)
{
    // At 16000 Hz a window is 3200 bytes and moves on by 1600, so a tone lasting 150 ms fills at
    // least one window completely. Samples shorter than one window never match.
    const int window = sampleRate / 10 * 2;
    for (int offset = 0; offset + window <= pcm.size(); offset += window / 2) {
        const QByteArray part = pcm.mid(offset, window);
        if (levelDbfs(part) >= -45.0 && toneShare(part, sampleRate, hz) > 0.5)
            return true;
    }
    return false;
}

LuMonitorRecorder::LuMonitorRecorder(QObject* parent)
    : QObject(parent)
{
}

LuMonitorRecorder::~LuMonitorRecorder()
{
    stop();
}

bool LuMonitorRecorder::start(const QString& sink)
{
    return startSource(sink + QStringLiteral(".monitor"));
}

bool LuMonitorRecorder::startSource(const QString& source)
{
    // Stopping comes before clearing, because stop() still appends the last output of the old
    // process.
    stop();
    m_samples.clear();
    m_process = new QProcess(this);
    connect(m_process, &QProcess::readyReadStandardOutput, this,
        [this] { m_samples += m_process->readAllStandardOutput(); });
    // Small latency so that what the program plays shows up in the recording quickly.
    m_process->start(QStringLiteral("parec"),
        { QStringLiteral("--device=") + source, QStringLiteral("--format=s16le"),
            QStringLiteral("--rate=%1").arg(s_sampleRate), QStringLiteral("--channels=1"), QStringLiteral("--raw"),
            QStringLiteral("--latency-msec=20") });
    return m_process->waitForStarted(5000);
}

void LuMonitorRecorder::stop()
{
    if (!m_process)
        return;
    m_process->kill();
    m_process->waitForFinished(5000);
    // Output that arrived before the process ended but was not yet delivered by the signal is
    // fetched before the process object goes.
    m_samples += m_process->readAllStandardOutput();
    delete m_process;
    m_process = nullptr;
}

bool LuMonitorRecorder::waitForTone(double hz, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        // The whole recording is searched, so a tone from before this call counts too unless
        // clear() was called in between.
        if (LuTestAudio::containsTone(m_samples, s_sampleRate, hz))
            return true;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        // The short wait for data keeps the loop from spinning when no events are pending.
        if (m_process)
            m_process->waitForReadyRead(20);
    }
    return LuTestAudio::containsTone(m_samples, s_sampleRate, hz);
}

bool LuMonitorRecorder::heardToneWithin(double hz, int milliseconds)
{
    // Returns as soon as the tone is heard; only a false answer takes the full time.
    return waitForTone(hz, milliseconds);
}

LuPulseModule::LuPulseModule(const QString& module, const QStringList& arguments)
{
    QProcess pactl;
    pactl.start(QStringLiteral("pactl"), QStringList { QStringLiteral("load-module"), module } + arguments);
    // On success pactl prints the index of the new module, which unload() needs. On failure the
    // index stays empty and unload() does nothing.
    if (pactl.waitForFinished(10000) && pactl.exitStatus() == QProcess::NormalExit && pactl.exitCode() == 0)
        m_index = QString::fromLatin1(pactl.readAllStandardOutput()).trimmed();
}

QStringList LuPulseModule::sinkArguments(const QString& name, const QString& description)
{
    return { QStringLiteral("sink_name=") + name, QStringLiteral("sink_properties=device.description=") + description };
}

QStringList LuPulseModule::microphoneArguments(const QString& name, const QString& description)
{
    return { QStringLiteral("master=%1.monitor").arg(LuTestAudio::microphoneSink()),
        QStringLiteral("source_name=%1").arg(name),
        QStringLiteral("source_properties=device.description=%1").arg(description) };
}

void LuPulseModule::unload()
{
    if (m_index.isEmpty())
        return;
    QProcess::execute(QStringLiteral("pactl"), { QStringLiteral("unload-module"), m_index });
    // Forgetting the index keeps the destructor from unloading a second time.
    m_index.clear();
}

LuMicrophoneUnplugged::LuMicrophoneUnplugged()
{
    const QString source = QStringLiteral("source_name=") + LuTestAudio::microphoneSource();
    const QStringList modules = pactl({ QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("modules") })
                                    .split(QLatin1Char('\n'));
    for (const QString& line : modules) {
        const QStringList fields = line.split(QLatin1Char('\t'));
        // The fields are index, module name and arguments. The source argument must match as a
        // whole word, so "source_name=lu_mic2" is not taken for "source_name=lu_mic".
        if (fields.size() >= 3 && fields.at(1) == QLatin1String("module-remap-source")
            && fields.at(2).split(QLatin1Char(' ')).contains(source))
            m_module = fields.at(0);
    }
    if (!m_module.isEmpty())
        pactl({ QStringLiteral("unload-module"), m_module });
}

bool LuMicrophoneUnplugged::plugIn()
{
    if (m_module.isEmpty())
        return true;
    // Cleared first, so that a later call, such as the destructor's, returns at once and does not
    // load the module twice.
    m_module.clear();
    pactl(QStringList { QStringLiteral("load-module"), QStringLiteral("module-remap-source") }
        + LuPulseModule::microphoneArguments(LuTestAudio::microphoneSource(), QStringLiteral("LuMicrophone")));
    // The source must exist before it can be made the default, hence after loading.
    pactl({ QStringLiteral("set-default-source"), LuTestAudio::microphoneSource() });
    return QTest::qWaitFor([] { return LuAudioInputController::hasAudioInputDevice(); }, 10000);
}
