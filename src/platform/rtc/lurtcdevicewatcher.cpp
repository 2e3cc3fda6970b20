#include "platform/rtc/lurtcdevicewatcher.h"

#include <QAudioDeviceInfo>
#include <QCameraInfo>
#include <QMutexLocker>
#include <QSettings>
#include <QTimer>

#include "platform/rtc/lupulseinfo.h"
#include "platform/rtc/lurtctypes.h"

namespace {
// Qt's PulseAudio backend registers its devices under the realm "default"; ALSA's pseudo-devices
// come under "alsa".
const QString s_pulseRealm = QStringLiteral("default");
} // namespace

LuRtcDeviceWatcher::LuRtcDeviceWatcher(QObject* parent)
    : QObject(parent)
    , m_testCamera(testCameraEnabled())
{
}

LuRtcDeviceWatcher::~LuRtcDeviceWatcher() = default;

void LuRtcDeviceWatcher::setChangeCallback(ChangeCallback callback)
{
    QMutexLocker locker(&m_mutex);
    m_callback = std::move(callback);
}

bool LuRtcDeviceWatcher::testCameraEnabled()
{
    if (qEnvironmentVariable("LU_RTC_TEST_CAMERA") == QLatin1String("1"))
        return true;
    QSettings settings(QStringLiteral("LuServer.ini"), QSettings::IniFormat);
    return settings.value(QStringLiteral("Rtc/testCamera"), false).toBool();
}

void LuRtcDeviceWatcher::startPolling(int intervalMs)
{
    if (!m_timer) {
        m_timer = new QTimer(this);
        connect(m_timer, &QTimer::timeout, this, &LuRtcDeviceWatcher::refresh);
    }
    m_timer->start(intervalMs);
    refresh();
}

void LuRtcDeviceWatcher::stopPolling()
{
    if (m_timer)
        m_timer->stop();
}

QList<LuRtcDeviceWatcher::Device> LuRtcDeviceWatcher::readCameras() const
{
    QList<Device> list;
    for (const QCameraInfo& camera : QCameraInfo::availableCameras())
        list.append({ camera.deviceName(), camera.description() });
    if (list.isEmpty() && m_testCamera)
        list.append({ testCameraId(), QStringLiteral("Test pattern camera") });
    return list;
}

void LuRtcDeviceWatcher::refresh()
{
    // One reader at a time: the poll thread and callers of devices() may both refresh.
    QMutexLocker refreshing(&m_refreshMutex);
    LuPulseInfo pulse;

    QList<Device> fresh[KindCount];
    // The server's own lists are cheap to read every second; Qt Multimedia's enumeration also walks
    // every ALSA pseudo-device. They name the same PulseAudio devices, which Qt Multimedia plays and
    // captures; Qt's list is read only when the server did not answer.
    const bool answered = pulse.query();
    const QAudio::Mode modes[] = { QAudio::AudioInput, QAudio::AudioOutput };
    for (int k = Recording; k <= Playout; ++k) {
        const QString preferred = k == Recording ? pulse.defaultSource() : pulse.defaultSink();
        QStringList ids;
        if (answered) {
            for (const LuPulseInfo::Device& device : (k == Recording ? pulse.sources() : pulse.sinks()))
                ids.append(device.name);
        } else {
            for (const QAudioDeviceInfo& info : QAudioDeviceInfo::availableDevices(modes[k])) {
                if (info.realm() == s_pulseRealm)
                    ids.append(info.deviceName());
            }
        }
        for (const QString& id : qAsConst(ids)) {
            if (k == Recording && pulse.isMonitor(id))
                continue;
            const Device device { id, pulse.description(id) };
            // The system's default first, so that "the first device" is the one a user expects.
            if (id == preferred)
                fresh[k].prepend(device);
            else
                fresh[k].append(device);
        }
    }
    fresh[Video] = readCameras();

    struct Change {
        Kind kind;
        QString id;
        int state;
    };
    QList<Change> changes;
    ChangeCallback callback;
    {
        QMutexLocker locker(&m_mutex);
        m_defaultSink = pulse.defaultSink();
        m_defaultSource = pulse.isMonitor(pulse.defaultSource()) ? QString() : pulse.defaultSource();
        for (int k = 0; k < KindCount; ++k) {
            const QList<Device> next = m_scripted[k] ? *m_scripted[k] : fresh[k];
            if (m_known[k]) {
                for (const Device& device : next) {
                    if (std::none_of(
                            m_lists[k].cbegin(), m_lists[k].cend(), [&](const Device& d) { return d.id == device.id; }))
                        changes.append({ Kind(k), device.id, LuRtc::DeviceActive });
                }
                for (const Device& device : qAsConst(m_lists[k])) {
                    if (std::none_of(next.cbegin(), next.cend(), [&](const Device& d) { return d.id == device.id; }))
                        changes.append({ Kind(k), device.id, LuRtc::DeviceUnplugged });
                }
            }
            m_lists[k] = next;
            m_known[k] = true;
        }
        callback = m_callback;
    }
    if (callback) {
        for (const Change& change : qAsConst(changes))
            callback(change.kind, change.id, change.state);
    }
}

QList<LuRtcDeviceWatcher::Device> LuRtcDeviceWatcher::devices(Kind kind)
{
    m_testCamera = testCameraEnabled();
    refresh();
    return lastDevices(kind);
}

QList<LuRtcDeviceWatcher::Device> LuRtcDeviceWatcher::lastDevices(Kind kind)
{
    {
        QMutexLocker locker(&m_mutex);
        if (m_known[kind])
            return m_lists[kind];
    }
    refresh();
    QMutexLocker locker(&m_mutex);
    return m_lists[kind];
}

QString LuRtcDeviceWatcher::defaultDevice(Kind kind)
{
    bool known;
    {
        QMutexLocker locker(&m_mutex);
        known = m_known[kind];
    }
    if (!known)
        refresh();
    QMutexLocker locker(&m_mutex);
    if (kind == Recording)
        return m_defaultSource;
    if (kind == Playout)
        return m_defaultSink;
    return m_lists[Video].isEmpty() ? QString() : m_lists[Video].first().id;
}

void LuRtcDeviceWatcher::setScriptedDevices(Kind kind, const std::optional<QList<Device>>& devices)
{
    {
        QMutexLocker locker(&m_mutex);
        m_scripted[kind] = devices;
    }
    refresh();
}
