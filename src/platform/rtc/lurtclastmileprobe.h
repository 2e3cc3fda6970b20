#pragma once

#include <QObject>
#include <QString>
#include <QVector>

#include <atomic>

class QTimer;
class LuRtcEngineEventHandler;

// The engine's last-mile probe: measures the way to the service by opening a TCP connection to its
// host once a second (one second allowed for each) and reports the line's quality about every two
// seconds through onLastmileQuality, judged from the newest attempts. Lives on the engine's network
// thread; call its slots queued.
class LuRtcLastmileProbe : public QObject {
    Q_OBJECT

public:
    static constexpr int s_attemptIntervalMs = 1000;
    static constexpr int s_attemptTimeoutMs = 1000;
    static constexpr int s_reportIntervalMs = 2000;
    // The number of newest attempts a report judges.
    static constexpr int s_window = 5;

    explicit LuRtcLastmileProbe(QObject* parent = nullptr);
    ~LuRtcLastmileProbe() override;

    // Any thread.
    void setHandler(LuRtcEngineEventHandler* handler) { m_handler = handler; }

    // The quality of a line from its attempts, each the round trip in milliseconds or -1 for a
    // connection that failed or timed out: 6 (down) when all failed, 5 at 40 % loss or more,
    // otherwise by the median round trip: under 50 ms 1, under 100 ms 2, under 200 ms 3, under
    // 400 ms 4, else 5. 0 (unknown) without attempts.
    static int qualityOf(const QVector<int>& roundTrips);

public slots:
    // Starts probing the host (forgetting earlier attempts); an empty host fails every attempt.
    void start(const QString& host, quint16 port);
    void stop();

private:
    void attempt();
    void record(int roundTrip);
    void report();

    std::atomic<LuRtcEngineEventHandler*> m_handler { nullptr };
    QTimer* m_attemptTimer = nullptr;
    QTimer* m_reportTimer = nullptr;
    QString m_host;
    quint16 m_port = 0;
    // Counts the runs, so that an attempt of an earlier run is not counted in a later one.
    int m_generation = 0;
    // Newest last, at most s_window.
    QVector<int> m_roundTrips;
};
