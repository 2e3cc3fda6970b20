#include "homework/luaudioinputcontroller.h"

#include <QAudioInput>
#include <QDebug>
#include <QFile>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include "live/luskegnevaluation.h"
#include "core/threadmanager.h"
#include "homework/audioinfo.h"
#include "homework/lump3encoder.h"

namespace {
// The realm of Qt's sound-server plugin; the other realm lists ALSA's pseudo-devices.
const char* const kServerRealm = "default";
// The capture buffer: 100 ms of audio.
constexpr qint64 kInputBufferUs = 100000;

int coreTypeFor(int questionType)
{
    switch (questionType) {
    case 3:
        return 0;
    case 4:
        return 1;
    default:
        return 2;
    }
}

void endThread(QThread* thread)
{
    thread->quit();
    thread->wait();
}
} // namespace

LuAudioInputController::LuAudioInputController()
    : m_device(QAudioDeviceInfo::defaultInputDevice())
    , m_format(AudioInfo::streamFormat())
{
}

LuAudioInputController::~LuAudioInputController()
{
    releaseInput();
    // The workers go when their threads' event loops end (deferred deletion runs at a thread's end).
    for (QObject* worker : m_pendingEncoders.keys())
        worker->deleteLater();
    for (QObject* worker : m_pendingEvaluators.keys())
        worker->deleteLater();
    if (!m_pendingEncoders.isEmpty())
        endThread(ThreadManager::mp3EncodeThread());
    if (!m_pendingEvaluators.isEmpty())
        endThread(ThreadManager::evaluationThread());
}

bool LuAudioInputController::hasAudioInputDevice()
{
    const QList<QAudioDeviceInfo> devices = QAudioDeviceInfo::availableDevices(QAudio::AudioInput);
    for (const QAudioDeviceInfo& device : devices) {
        if (device.realm() == QLatin1String(kServerRealm) && !device.deviceName().endsWith(QLatin1String(".monitor")))
            return true;
    }
    return false;
}

bool LuAudioInputController::openInput()
{
    m_devicePresent = hasAudioInputDevice();
    if (!m_devicePresent)
        return false;
    // The default input of this moment: the student may have plugged in or chosen another microphone.
    m_device = QAudioDeviceInfo::defaultInputDevice();
    if (!m_device.isFormatSupported(m_format)) {
        qWarning() << "Default format not supported - trying to use nearest";
        m_format = m_device.nearestFormat(m_format);
    }

    if (m_capturing)
        cancelCapture();
    // Workers set up for a capture that never came are not this recording's: they end unheard.
    if (m_encoder || m_evaluator)
        m_recordingCancelled = true;
    endWorkerStreams();
    delete m_tap;
    m_tap = new AudioInfo(m_format, this);
    delete m_input;
    m_input = new QAudioInput(m_device, m_format, this);
    m_input->setNotifyInterval(20);
    // Left to itself the sound server hands over captured audio in chunks of up to two seconds, so the
    // start of a recording comes late and its end is cut off when the count-down stops the input.
    m_input->setBufferSize(m_format.bytesForDuration(kInputBufferUs));
    delete m_countdownTimer;
    m_countdownTimer = new QTimer(this);
    m_countdownTimer->setSingleShot(true);
    m_countdownTimer->setTimerType(Qt::PreciseTimer);

    connect(m_tap, &AudioInfo::signalAudioVolume, this, &LuAudioInputController::slotaudioVolumeChanged);
    connect(m_countdownTimer, &QTimer::timeout, this, &LuAudioInputController::slotCountdownTimeOut);
    connect(m_input, &QAudioInput::stateChanged, this, &LuAudioInputController::slotAudioInputStateChanged);
    return true;
}

void LuAudioInputController::setOwnerWidget(QWidget* owner)
{
    m_owner = owner;
}

void LuAudioInputController::beginRecordingIfNeeded()
{
    if (m_encoder || m_evaluator)
        return;
    ++m_recording;
    m_recordingCancelled = false;
}

void LuAudioInputController::setEvaluationEnabled(bool enabled, int questionType, const QString& referenceText)
{
    if (enabled && m_tap) {
        if (!m_evaluator) {
            beginRecordingIfNeeded();
            QThread* thread = ThreadManager::evaluationThread();
            m_evaluator = new LuSkegnEvaluation;
            m_evaluator->moveToThread(thread);
            ThreadManager::ensureStarted(thread);
            m_pendingEvaluators.insert(m_evaluator, m_recording);
            QMetaObject::invokeMethod(m_evaluator, "initEngine", Qt::QueuedConnection, Q_ARG(bool, true));
            connect(m_tap, &AudioInfo::signalAudioDataForEvaluation, m_evaluator, &LuSkegnEvaluation::onAudioDataRecord,
                Qt::QueuedConnection);
            connect(m_evaluator, &LuSkegnEvaluation::evaluationFinished, this,
                &LuAudioInputController::slotEvaluationScore, Qt::QueuedConnection);
        }
        // Queued like the blocks, so the evaluator has both before the first block of the stream.
        QMetaObject::invokeMethod(
            m_evaluator, "setCoreType", Qt::QueuedConnection, Q_ARG(int, coreTypeFor(questionType)));
        QMetaObject::invokeMethod(m_evaluator, "setRefText", Qt::QueuedConnection, Q_ARG(QString, referenceText));
        m_tap->setEvaluationEnabled(true);
    } else if (!enabled) {
        // The stream ends (the tap sends the end block; without a tap it goes directly) and its
        // evaluator only finishes: a later enable makes a new one.
        if (m_tap)
            m_tap->setEvaluationEnabled(false);
        detachWorker(m_evaluator, !m_tap);
    }
    m_evaluationEnabled = enabled;
}

void LuAudioInputController::setMp3FilePath(const QString& path)
{
    m_mp3FilePath = path;
    if (m_encoder) {
        LuMp3Encoder* encoder = m_encoder;
        QMetaObject::invokeMethod(
            encoder, [encoder, path] { encoder->setEncodeParams(path); }, Qt::QueuedConnection);
    }
}

void LuAudioInputController::setMp3Enabled(bool enabled)
{
    if (enabled && m_tap) {
        if (!m_encoder) {
            beginRecordingIfNeeded();
            QThread* thread = ThreadManager::mp3EncodeThread();
            m_encoder = new LuMp3Encoder;
            m_encoder->moveToThread(thread);
            ThreadManager::ensureStarted(thread);
            m_pendingEncoders.insert(m_encoder, m_recording);
            connect(m_tap, &AudioInfo::signalAudioDataForMp3, m_encoder, &LuMp3Encoder::onAudioDataRecord,
                Qt::QueuedConnection);
            connect(m_encoder, &LuMp3Encoder::signalAudioRecorderComplete, this,
                &LuAudioInputController::slotEncoderComplete, Qt::QueuedConnection);
        }
        // The tap always hands on 16 kHz mono 16-bit blocks, whatever the device captures in.
        const QAudioFormat format = AudioInfo::streamFormat();
        LuMp3Encoder::InputFormat input;
        input.sampleRate = format.sampleRate();
        input.channelCount = format.channelCount();
        input.bytesPerSample = format.sampleSize() / 8;
        input.sampleSizeBits = format.sampleSize();
        input.interleaved = 1;
        LuMp3Encoder* encoder = m_encoder;
        const QString path = m_mp3FilePath;
        QMetaObject::invokeMethod(
            encoder, [encoder, path, input] { encoder->setEncodeParams(path, &input); }, Qt::QueuedConnection);
        m_tap->setMp3Enabled(true);
    } else if (!enabled) {
        if (m_tap)
            m_tap->setMp3Enabled(false);
        detachWorker(m_encoder, !m_tap);
    }
    m_mp3Enabled = enabled;
}

void LuAudioInputController::setCountdownSeconds(int seconds)
{
    m_countdownSeconds = seconds <= 0 ? 1 : seconds;
}

bool LuAudioInputController::startCapture()
{
    m_silent = false;
    if (m_devicePresent && m_tap && m_input) {
        m_tap->start();
        m_input->start(m_tap);
        m_input->setVolume(1.0);
    }
    if (m_countdownSeconds > 0 && m_countdownTimer)
        m_countdownTimer->start(m_countdownSeconds * 1000);
    m_capturing = true;
    return true;
}

void LuAudioInputController::endStreams()
{
    endWorkerStreams();
    if (m_input)
        m_input->stop();
    if (m_tap)
        m_tap->stop();
}

template <typename Worker> void LuAudioInputController::detachWorker(Worker*& worker, bool sendEndBlock)
{
    Worker* target = worker;
    if (!target)
        return;
    if (m_tap)
        disconnect(m_tap, nullptr, target, nullptr);
    if (sendEndBlock)
        QMetaObject::invokeMethod(
            target, [target] { target->onAudioDataRecord(QByteArray(), 4); }, Qt::QueuedConnection);
    worker = nullptr;
}

void LuAudioInputController::endWorkerStreams()
{
    setMp3Enabled(false);
    setEvaluationEnabled(false, 3, QString());
}

void LuAudioInputController::stopCapture()
{
    if (!m_capturing)
        return;
    endStreams();
    if (m_countdownTimer)
        m_countdownTimer->stop();
    m_capturing = false;
    emit audioCaptureStopped(m_owner);
}

void LuAudioInputController::cancelCapture()
{
    m_owner = nullptr;
    m_silent = true;
    m_recordingCancelled = true;
    if (m_capturing) {
        endStreams();
        if (m_countdownTimer)
            m_countdownTimer->stop();
        m_capturing = false;
    } else {
        // Workers set up for a capture that will not come end now.
        endWorkerStreams();
    }
}

void LuAudioInputController::releaseInput()
{
    if (m_capturing)
        cancelCapture();
    if (m_encoder || m_evaluator)
        m_recordingCancelled = true;
    endWorkerStreams();
    delete m_tap;
    m_tap = nullptr;
    delete m_input;
    m_input = nullptr;
    delete m_countdownTimer;
    m_countdownTimer = nullptr;
    m_owner = nullptr;
}

bool LuAudioInputController::shouldReport(quint64 recording) const
{
    return recording == m_recording && !m_recordingCancelled && !m_silent;
}

void LuAudioInputController::retireWorker(QObject* worker, QHash<QObject*, quint64>& pending, QThread* thread)
{
    worker->deleteLater();
    if (pending.isEmpty())
        endThread(thread);
}

void LuAudioInputController::slotaudioVolumeChanged(int level)
{
    if (!m_silent)
        emit audioVolumeChanged(m_owner, level);
}

void LuAudioInputController::slotEvaluationScore(bool ok, float score)
{
    QObject* worker = sender();
    if (!m_pendingEvaluators.contains(worker))
        return;
    const quint64 recording = m_pendingEvaluators.take(worker);
    if (worker == m_evaluator)
        m_evaluator = nullptr;
    QMetaObject::invokeMethod(worker, "releaseEngine", Qt::QueuedConnection);
    retireWorker(worker, m_pendingEvaluators, ThreadManager::evaluationThread());
    if (shouldReport(recording))
        emit signalEvaluationScore(m_owner, ok, score);
}

void LuAudioInputController::slotEncoderComplete(bool ok)
{
    QObject* worker = sender();
    if (!m_pendingEncoders.contains(worker))
        return;
    const quint64 recording = m_pendingEncoders.take(worker);
    // Read while the encoder exists: once retired it is deleted on its own thread.
    const QString path = static_cast<LuMp3Encoder*>(worker)->filePath();
    if (worker == m_encoder)
        m_encoder = nullptr;
    retireWorker(worker, m_pendingEncoders, ThreadManager::mp3EncodeThread());
    if (shouldReport(recording)) {
        emit signalEncoderComplete(m_owner, ok);
        return;
    }
    // Nobody hears of this recording again (cancelled, or replaced by a newer one): the file that its
    // encoder began or finished after the owner left goes with it, unless the newer recording writes
    // to the same path.
    if (!path.isEmpty() && !(recording != m_recording && path == m_mp3FilePath))
        QFile::remove(path);
}

void LuAudioInputController::slotCountdownTimeOut()
{
    stopCapture();
}

void LuAudioInputController::slotAudioInputStateChanged(QAudio::State state)
{
    if (state != QAudio::StoppedState || !m_input)
        return;
    if (m_input->error() != QAudio::NoError)
        qDebug() << "error stopped";
    else
        qDebug() << "normal stopped";
}
