#pragma once

#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <optional>

class QTimer;

// The engine's view of the machine's devices: microphones and speakers of the PulseAudio realm
// (monitor sources are no microphones), cameras, and the test-pattern camera where it is enabled.
// Lists are read from any thread; refresh() compares with the last lists and reports every device
// that came or went. The owner polls about once a second on the engine's device thread.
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

    static QString testCameraId() { return QStringLiteral("lu-test-pattern"); }
    // The test-pattern camera is listed when the machine has no camera and the environment
    // variable LU_RTC_TEST_CAMERA is 1 or the setting Rtc/testCamera of LuServer.ini is true; the
    // setting is read when the watcher is made and at every devices() call, not at every poll.
    static bool testCameraEnabled();

public slots:
    // Starts polling on the calling thread.
    void startPolling(int intervalMs);
    void stopPolling();
    void refresh();

private:
    QList<Device> readCameras() const;

    QMutex m_refreshMutex;
    mutable QMutex m_mutex;
    QList<Device> m_lists[KindCount];
    bool m_known[KindCount] = { false, false, false };
    std::optional<QList<Device>> m_scripted[KindCount];
    QString m_defaultSink;
    QString m_defaultSource;
    ChangeCallback m_callback;
    QTimer* m_timer = nullptr;
    std::atomic<bool> m_testCamera { false };
};
