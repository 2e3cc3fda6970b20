#include "platform/rtc/lurtcaudio.h"

#include <QAudioDeviceInfo>
#include <QAudioInput>
#include <QAudioOutput>
#include <QMutexLocker>
#include <QTimer>

#include <cmath>

#include "platform/rtc/lurtcaudioframeobserver.h"
#include "platform/rtc/lurtcdevicewatcher.h"
#include "platform/rtc/lurtcengineeventhandler.h"
#include "platform/rtc/lurtcmixerdevice.h"

namespace {
// Qt's PulseAudio backend registers its devices under the realm "default"; ALSA's pseudo-devices
// come under "alsa".
const QString s_pulseRealm = QStringLiteral("default");
// 100 ms of 16 kHz mono 16-bit audio: small enough for a live call, large enough not to starve.
constexpr int s_deviceBufferBytes = 3200;
// The playout closes after this long without anything to play.
constexpr int s_idleCloseMs = 2000;

QAudioDeviceInfo findDevice(QAudio::Mode mode, const QString& id)
{
    for (const QAudioDeviceInfo& info : QAudioDeviceInfo::availableDevices(mode)) {
        if (info.realm() == s_pulseRealm && info.deviceName() == id)
            return info;
    }
    return QAudioDeviceInfo();
}
} // namespace

LuRtcAudio::LuRtcAudio(LuRtcDeviceWatcher* devices, std::function<void(const QByteArray&)> publisher)
    : m_devices(devices)
    , m_publisher(std::move(publisher))
    , m_mixer(new LuRtcMixerDevice(this))
{
}

// Call shutdown() (on the audio thread, from its event loop) before deleting.
LuRtcAudio::~LuRtcAudio()
{
    closeInput();
    closeOutput();
}

QAudioFormat LuRtcAudio::format()
{
    QAudioFormat format;
    format.setSampleRate(16000);
    format.setChannelCount(1);
    format.setSampleSize(16);
    format.setSampleType(QAudioFormat::SignedInt);
    format.setByteOrder(QAudioFormat::LittleEndian);
    format.setCodec(QStringLiteral("audio/pcm"));
    return format;
}

int LuRtcAudio::volumeOf(double meanSquare)
{
    if (meanSquare <= 0)
        return 0;
    const double dbfs = 10.0 * std::log10(meanSquare / (32768.0 * 32768.0));
    return qBound(0, int(std::lround((dbfs + 60.0) / 60.0 * 255.0)), 255);
}

void LuRtcAudio::setHandler(LuRtcEngineEventHandler* handler)
{
    m_handler = handler;
}

void LuRtcAudio::setObserver(LuRtcAudioFrameObserver* observer)
{
    QMutexLocker locker(&m_observerMutex);
    m_observer = observer;
}

void LuRtcAudio::setRecordingVolume(int volume)
{
    m_recordingVolume = qBound(0, volume, 255);
}

void LuRtcAudio::setPlayoutVolume(int volume)
{
    m_playoutVolume = qBound(0, volume, 255);
}

void LuRtcAudio::setSamplesPerCall(int samples)
{
    m_frameBytes = qBound(1, samples, 16000) * 2;
}

void LuRtcAudio::setInChannel(bool inChannel)
{
    m_inChannel = inChannel;
    m_takesRemote = inChannel;
    if (!inChannel)
        removeAllRemotes();
    updateCapture();
}

void LuRtcAudio::setPublishMuted(bool muted)
{
    m_publishMuted = muted;
}

void LuRtcAudio::setRemoteMuted(bool muted)
{
    m_mixer->setRemoteMuted(muted);
}

void LuRtcAudio::setRecordingTest(bool on, int intervalMs)
{
    m_recordingTest = on;
    m_testInterval = on ? qMax(10, intervalMs) : 0;
    updateCapture();
    updateVolumeTimer();
}

void LuRtcAudio::setVolumeIndication(int intervalMs, int smooth)
{
    // An interval of 0 switches the reports off; shorter ones are raised to 10 ms.
    m_indicationInterval = intervalMs <= 0 ? 0 : qMax(10, intervalMs);
    m_smooth = qBound(0, smooth, 10);
    updateVolumeTimer();
}

void LuRtcAudio::setRecordingDevice(const QString& id)
{
    m_recordingDevice = id;
    if (m_input)
        restartCapture();
}

void LuRtcAudio::setPlayoutDevice(const QString& id)
{
    m_playoutDevice = id;
    if (m_output) {
        closeOutput();
        updateOutput();
    }
}

void LuRtcAudio::playFile(int slot, const QByteArray& samples, bool loop)
{
    m_mixer->setFile(slot, samples, loop);
    updateOutput();
}

void LuRtcAudio::stopFile(int slot)
{
    m_mixer->stopFile(slot);
}

void LuRtcAudio::pushRemoteAudio(quint32 uid, const QByteArray& samples)
{
    if (!m_takesRemote)
        return;
    m_mixer->pushRemote(uid, samples);
    if (!m_playing && !m_playoutCalled.exchange(true))
        QMetaObject::invokeMethod(this, &LuRtcAudio::startRemotePlayout, Qt::QueuedConnection);
}

void LuRtcAudio::startRemotePlayout()
{
    m_playoutCalled = false;
    if (!m_inChannel)
        return;
    m_mixer->drainInbox();
    updateOutput();
}

void LuRtcAudio::removeRemote(quint32 uid)
{
    m_mixer->removeRemote(uid);
    m_remoteVolumes.remove(uid);
}

void LuRtcAudio::removeAllRemotes()
{
    m_mixer->removeAllRemotes();
    m_remoteVolumes.clear();
}

void LuRtcAudio::shutdown()
{
    if (m_volumeTimer)
        m_volumeTimer->stop();
    if (m_idleTimer)
        m_idleTimer->stop();
    m_inChannel = false;
    m_takesRemote = false;
    m_recordingTest = false;
    updateCapture();
    closeOutput();
}

// Qt's PulseAudio devices process pending events inside their destructors, so they have no parent
// (a queued call may delete this object meanwhile) and go from the event loop, after this call.
void LuRtcAudio::closeInput()
{
    if (!m_input)
        return;
    if (m_inputDevice)
        m_inputDevice->disconnect(this);
    m_input->stop();
    m_input->deleteLater();
    m_input = nullptr;
    m_inputDevice = nullptr;
}

void LuRtcAudio::closeOutput()
{
    m_playing = false;
    if (!m_output)
        return;
    m_output->stop();
    m_output->deleteLater();
    m_output = nullptr;
}

void LuRtcAudio::updateCapture()
{
    const bool wanted = m_inChannel || m_recordingTest;
    if (wanted && !m_input) {
        restartCapture();
    } else if (!wanted && m_input) {
        closeInput();
        m_pending.clear();
        m_localVolume = 0;
    }
}

void LuRtcAudio::restartCapture()
{
    closeInput();
    m_pending.clear();
    QString id = m_recordingDevice;
    QAudioDeviceInfo info = id.isEmpty() ? QAudioDeviceInfo() : findDevice(QAudio::AudioInput, id);
    if (info.isNull()) {
        // The selected microphone is gone or none was chosen: the system's default microphone.
        id = m_devices->defaultDevice(LuRtcDeviceWatcher::Recording);
        info = id.isEmpty() ? QAudioDeviceInfo() : findDevice(QAudio::AudioInput, id);
    }
    if (info.isNull())
        return;
    m_inputDeviceName = id;
    m_input = new QAudioInput(info, format());
    m_input->setBufferSize(s_deviceBufferBytes);
    m_inputDevice = m_input->start();
    if (!m_inputDevice) {
        closeInput();
        return;
    }
    connect(m_inputDevice, &QIODevice::readyRead, this, &LuRtcAudio::onCaptured);
}

void LuRtcAudio::onCaptured()
{
    if (!m_inputDevice)
        return;
    m_pending.append(m_inputDevice->readAll());
    const int frameBytes = m_frameBytes;
    int offset = 0;
    while (m_pending.size() - offset >= frameBytes) {
        processFrame(m_pending.mid(offset, frameBytes));
        offset += frameBytes;
    }
    m_pending.remove(0, offset);
}

void LuRtcAudio::processFrame(const QByteArray& captured)
{
    QByteArray frame = captured;
    const int volume = m_recordingVolume;
    auto* samples = reinterpret_cast<qint16*>(frame.data());
    const int count = frame.size() / 2;
    if (volume != 255) {
        for (int i = 0; i < count; ++i)
            samples[i] = qint16(samples[i] * volume / 255);
    }
    for (int i = 0; i < count; ++i)
        m_sumSquares += double(samples[i]) * samples[i];
    m_sampleCount += count;

    {
        QMutexLocker locker(&m_observerMutex);
        if (m_observer) {
            LuRtcAudioFrame audioFrame;
            audioFrame.samples = count;
            audioFrame.buffer = frame.data();
            m_observer->onRecordAudioFrame(audioFrame);
        }
    }
    if (m_inChannel && !m_publishMuted && m_publisher)
        m_publisher(frame);
}

void LuRtcAudio::updateOutput()
{
    updateVolumeTimer();
    if (!m_idleTimer) {
        // While the playout is open this looks every so often whether anything came or is left
        // to play since it last looked; the blocks themselves do not touch it.
        m_idleTimer = new QTimer(this);
        m_idleTimer->setSingleShot(true);
        connect(m_idleTimer, &QTimer::timeout, this, [this] {
            m_mixer->drainInbox();
            if (m_mixer->takeFed() || m_mixer->hasSources()) {
                m_idleTimer->start(s_idleCloseMs);
                return;
            }
            closeOutput();
        });
    }
    m_mixer->setGain(m_playoutVolume / 255.0);
    if (m_output) {
        // A new sound restarts the wait; the remote blocks only mark the mixer as fed.
        m_idleTimer->start(s_idleCloseMs);
        return;
    }
    m_mixer->takeFed();
    m_idleTimer->start(s_idleCloseMs);
    QString id = m_playoutDevice;
    QAudioDeviceInfo info = id.isEmpty() ? QAudioDeviceInfo() : findDevice(QAudio::AudioOutput, id);
    if (info.isNull()) {
        id = m_devices->defaultDevice(LuRtcDeviceWatcher::Playout);
        info = id.isEmpty() ? QAudioDeviceInfo() : findDevice(QAudio::AudioOutput, id);
    }
    if (info.isNull())
        info = QAudioDeviceInfo::defaultOutputDevice();
    if (info.isNull())
        return;
    m_outputDeviceName = id;
    m_output = new QAudioOutput(info, format());
    m_output->setBufferSize(s_deviceBufferBytes);
    // Unbuffered: the playout takes what it asks for, one period at a time. Through QIODevice's
    // read buffer it would take half a second of the mix at once, and the remote users' blocks
    // would wait that long and come in half-second lumps.
    if (!m_mixer->isOpen())
        m_mixer->open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    m_output->start(m_mixer);
    m_playing = true;
}

void LuRtcAudio::updateVolumeTimer()
{
    const int interval = m_recordingTest ? m_testInterval : m_indicationInterval;
    if (interval <= 0) {
        if (m_volumeTimer)
            m_volumeTimer->stop();
        return;
    }
    if (!m_volumeTimer) {
        m_volumeTimer = new QTimer(this);
        connect(m_volumeTimer, &QTimer::timeout, this, &LuRtcAudio::reportVolumes);
    }
    if (!m_volumeTimer->isActive() || m_volumeTimer->interval() != interval)
        m_volumeTimer->start(interval);
}

void LuRtcAudio::reportVolumes()
{
    LuRtcEngineEventHandler* handler = m_handler;
    const int current = m_sampleCount > 0 ? volumeOf(m_sumSquares / double(m_sampleCount)) : 0;
    m_sumSquares = 0;
    m_sampleCount = 0;
    // Quick to rise, smoothed on the way down.
    m_localVolume = current >= m_localVolume ? current : (m_localVolume * m_smooth + current) / (m_smooth + 1);
    if (m_input && handler) {
        const LuRtcVolumeInfo local { 0, quint32(m_localVolume) };
        handler->onAudioVolumeIndication(&local, 1, m_localVolume);
    }
    if (!handler || m_recordingTest)
        return;
    // Every remote user heard in the channel is reported, from the first block on.
    m_mixer->drainInbox();
    const QHash<quint32, double> levels = m_mixer->takeRemoteMeanSquares();
    for (auto it = levels.cbegin(); it != levels.cend(); ++it) {
        if (!m_remoteVolumes.contains(it.key()))
            m_remoteVolumes.insert(it.key(), 0);
    }
    if (m_remoteVolumes.isEmpty())
        return;
    QVector<LuRtcVolumeInfo> speakers;
    int total = 0;
    for (auto it = m_remoteVolumes.begin(); it != m_remoteVolumes.end(); ++it) {
        const int level = volumeOf(levels.value(it.key()));
        *it = level >= *it ? level : (*it * m_smooth + level) / (m_smooth + 1);
        speakers.append({ it.key(), quint32(*it) });
        total = qMax(total, *it);
    }
    handler->onAudioVolumeIndication(speakers.constData(), unsigned(speakers.size()), total);
}
