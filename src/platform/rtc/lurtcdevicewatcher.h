#pragma once

#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class QFileSystemWatcher;
class QTimer;
class LuPulseMonitor;

// The engine's view of the machine's devices: microphones and speakers of the PulseAudio realm
// (monitor sources are no microphones), cameras, and the test-pattern camera where it is enabled.
// Lists are read from any thread; refresh() compares with the last lists and reports every device
// that came or went. Nothing is polled: once started, the watcher keeps one connection to the sound
// server, which tells it of every sink and source that comes or goes, and watches the device folder
// for camera nodes; in between it sleeps.
class LuRtcDeviceWatcher : public QObject {
    Q_OBJECT

public:
    struct Device {
        QString id;
        QString name;
        bool operator==(const Device& other) const { return id == other.id && name == other.name; }
    };
    enum Kind { Recording, Playout, Video, KindCount };

    // kind, device id, LuRtc::DeviceState
    using ChangeCallback = std::function<void(Kind, const QString&, int)>;

    explicit LuRtcDeviceWatcher(QObject* parent = nullptr);
    ~LuRtcDeviceWatcher() override;

    void setChangeCallback(ChangeCallback callback);

    // Reads the devices now, reports changes and answers the fresh list.
    QList<Device> devices(Kind kind);
    // The list as last read; read now only when it never was.
    QList<Device> lastDevices(Kind kind);
    // The system's default microphone or speaker (PulseAudio name), empty when there is none; a
    // monitor source is never the default microphone.
    QString defaultDevice(Kind kind);

    // Tests: replace what a kind lists (nullopt gives the machine's devices back).
    void setScriptedDevices(Kind kind, const std::optional<QList<Device>>& devices);
    // Tests: the sound server's device lists and the cameras read so far, and whether the server's
    // connection is up.
    int serverQueries() const { return m_serverQueries; }
    int cameraReads() const { return m_cameraReads; }
    bool serverConnected() const;

    static QString testCameraId() { return QStringLiteral("lu-test-pattern"); }
    // The test-pattern camera is listed when the machine has no camera and the environment
    // variable LU_RTC_TEST_CAMERA is 1 or the setting Rtc/testCamera of LuServer.ini is true; the
    // setting is read when the watcher is made and at every devices() call, not on a change.
    static bool testCameraEnabled();
    // Where camera nodes (video*) appear; tests point it elsewhere before start().
    static void setCameraFolder(const QString& folder);

public slots:
    // Starts watching, on the calling thread, whose event loop then delivers the changes.
    void start();
    void stop();
    // Reads every kind now and reports what changed.
    void refresh();

private:
    enum Group { Audio = 1, Cameras = 2, Everything = Audio | Cameras };

    static int groupOf(Kind kind);
    void refreshGroups(int groups);
    QList<Device> readCameras() const;
    QStringList cameraNodes() const;
    void ensurePulse();
    void onServerChange();
    void onCameraFolderChange();

    mutable QMutex m_refreshMutex;
    mutable QMutex m_mutex;
    QList<Device> m_lists[KindCount];
    bool m_known[KindCount] = { false, false, false };
    std::optional<QList<Device>> m_scripted[KindCount];
    QString m_defaultSink;
    QString m_defaultSource;
    ChangeCallback m_callback;
    std::atomic<bool> m_testCamera { false };

    // Made on first need, under m_refreshMutex; gone before the watcher.
    std::unique_ptr<LuPulseMonitor> m_pulse;
    std::atomic<int> m_serverQueries { 0 };
    mutable std::atomic<int> m_cameraReads { 0 };
    std::atomic<bool> m_serverChangePosted { false };
    QFileSystemWatcher* m_cameraFolderWatch = nullptr;
    QTimer* m_cameraSettle = nullptr;
    QStringList m_cameraNodes;
};
