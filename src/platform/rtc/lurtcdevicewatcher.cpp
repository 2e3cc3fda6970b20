#include "platform/rtc/lurtcdevicewatcher.h"

#include <QCameraInfo>
#include <QDir>
#include <QFileSystemWatcher>
#include <QMutexLocker>
#include <QSettings>
#include <QTimer>

#include "platform/rtc/lupulsemonitor.h"
#include "platform/rtc/lurtctypes.h"

namespace {
// Device nodes come in bursts (a camera brings two or more, then their permissions): one look once
// the folder has been quiet this long.
constexpr int s_cameraSettleMs = 300;

QString& cameraFolder()
{
    static QString folder = QStringLiteral("/dev");
    return folder;
}
} // namespace

LuRtcDeviceWatcher::LuRtcDeviceWatcher(QObject* parent)
    : QObject(parent)
    , m_testCamera(testCameraEnabled())
{
}

LuRtcDeviceWatcher::~LuRtcDeviceWatcher()
{
    // The server's thread goes first, so that it posts nothing to a watcher on its way out.
    QMutexLocker locker(&m_refreshMutex);
    m_pulse.reset();
}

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

void LuRtcDeviceWatcher::setCameraFolder(const QString& folder)
{
    cameraFolder() = folder;
}

bool LuRtcDeviceWatcher::serverConnected() const
{
    QMutexLocker locker(&m_refreshMutex);
    return m_pulse && m_pulse->isConnected();
}

void LuRtcDeviceWatcher::start()
{
    {
        QMutexLocker locker(&m_refreshMutex);
        ensurePulse();
    }
    if (!m_cameraFolderWatch) {
        m_cameraSettle = new QTimer(this);
        m_cameraSettle->setSingleShot(true);
        m_cameraSettle->setInterval(s_cameraSettleMs);
        connect(m_cameraSettle, &QTimer::timeout, this, &LuRtcDeviceWatcher::onCameraFolderChange);
        m_cameraFolderWatch = new QFileSystemWatcher(this);
        // Where the folder cannot be watched, cameras are read whenever the devices are asked for.
        m_cameraFolderWatch->addPath(cameraFolder());
        connect(
            m_cameraFolderWatch, &QFileSystemWatcher::directoryChanged, m_cameraSettle, qOverload<>(&QTimer::start));
    }
    m_cameraNodes = cameraNodes();
    refresh();
}

void LuRtcDeviceWatcher::stop()
{
    delete m_cameraFolderWatch;
    m_cameraFolderWatch = nullptr;
    delete m_cameraSettle;
    m_cameraSettle = nullptr;
    QMutexLocker locker(&m_refreshMutex);
    m_pulse.reset();
}

// With m_refreshMutex held.
void LuRtcDeviceWatcher::ensurePulse()
{
    if (!m_pulse)
        m_pulse = std::make_unique<LuPulseMonitor>([this] { onServerChange(); });
}

// On the sound server's thread: one read of its lists at a time is enough, however many changes
// a module brings (a sink comes with its monitor source).
void LuRtcDeviceWatcher::onServerChange()
{
    if (m_serverChangePosted.exchange(true))
        return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_serverChangePosted = false;
            refreshGroups(Audio);
        },
        Qt::QueuedConnection);
}

void LuRtcDeviceWatcher::onCameraFolderChange()
{
    const QStringList nodes = cameraNodes();
    // Other devices come and go in the same folder; with camera nodes present a change may be one
    // of theirs (its permissions set a moment after it appeared), so those are looked at again.
    if (nodes == m_cameraNodes && nodes.isEmpty())
        return;
    m_cameraNodes = nodes;
    refreshGroups(Cameras);
}

int LuRtcDeviceWatcher::groupOf(Kind kind)
{
    return kind == Video ? Cameras : Audio;
}

QStringList LuRtcDeviceWatcher::cameraNodes() const
{
    return QDir(cameraFolder())
        .entryList({ QStringLiteral("video*") }, QDir::System | QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
}

QList<LuRtcDeviceWatcher::Device> LuRtcDeviceWatcher::readCameras() const
{
    ++m_cameraReads;
    QList<Device> list;
    for (const QCameraInfo& camera : QCameraInfo::availableCameras())
        list.append({ camera.deviceName(), camera.description() });
    if (list.isEmpty() && m_testCamera)
        list.append({ testCameraId(), QStringLiteral("Test pattern camera") });
    return list;
}

void LuRtcDeviceWatcher::refresh()
{
    refreshGroups(Everything);
}

void LuRtcDeviceWatcher::refreshGroups(int groups)
{
    // One reader at a time: the watcher's thread and callers of devices() may both refresh.
    QMutexLocker refreshing(&m_refreshMutex);

    QList<Device> fresh[KindCount];
    LuPulseMonitor::Snapshot pulse;
    if (groups & Audio) {
        ensurePulse();
        // Without a server there are no devices of its realm: the lists are empty.
        pulse = m_pulse->query();
        ++m_serverQueries;
        for (int k = Recording; k <= Playout; ++k) {
            const QString preferred = k == Recording ? pulse.defaultSource : pulse.defaultSink;
            for (const LuPulseMonitor::Device& entry : (k == Recording ? pulse.sources : pulse.sinks)) {
                if (k == Recording && entry.monitor)
                    continue;
                const Device device { entry.name, entry.description };
                // The system's default first, so that "the first device" is the one a user expects.
                if (entry.name == preferred)
                    fresh[k].prepend(device);
                else
                    fresh[k].append(device);
            }
        }
    }
    if (groups & Cameras)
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
        if (groups & Audio) {
            m_defaultSink = pulse.defaultSink;
            m_defaultSource = pulse.isMonitor(pulse.defaultSource) ? QString() : pulse.defaultSource;
        }
        for (int k = 0; k < KindCount; ++k) {
            if (!(groups & groupOf(Kind(k))))
                continue;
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
    refreshGroups(groupOf(kind));
    return lastDevices(kind);
}

QList<LuRtcDeviceWatcher::Device> LuRtcDeviceWatcher::lastDevices(Kind kind)
{
    {
        QMutexLocker locker(&m_mutex);
        if (m_known[kind])
            return m_lists[kind];
    }
    refreshGroups(groupOf(kind));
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
        refreshGroups(groupOf(kind));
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
    refreshGroups(groupOf(kind));
}
