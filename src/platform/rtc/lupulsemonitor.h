#pragma once

#include <QList>
#include <QMutex>
#include <QString>
#include <QWaitCondition>

#include <atomic>
#include <functional>

struct pa_context;
struct pa_threaded_mainloop;
struct pa_time_event;

// One connection to the PulseAudio server, kept open for the life of the object on a thread of
// libpulse's own ("lu-rtc-pulse"), which sleeps until the server has something to say. The server
// tells it when a sink or source comes or goes and when its defaults change; the change callback
// then runs on that thread. Without a server the connection is tried again after 1 s, then less and
// less often (at most every 30 s); a server that goes away counts as a change, and so does its
// return. query() may be called from any other thread.
class LuPulseMonitor {
public:
    struct Device {
        QString name;
        QString description;
        bool monitor = false;
    };

    struct Snapshot {
        // False when no server answered; the lists are then empty.
        bool answered = false;
        QString defaultSink;
        QString defaultSource;
        QList<Device> sinks;
        QList<Device> sources;

        // The description of a sink or source, or the name itself when the server does not know it.
        QString description(const QString& name) const;
        bool isMonitor(const QString& name) const;
    };

    // Called on libpulse's thread with its loop locked: it must return at once (post, don't work).
    using ChangeCallback = std::function<void()>;

    explicit LuPulseMonitor(ChangeCallback onChange);
    ~LuPulseMonitor();
    LuPulseMonitor(const LuPulseMonitor&) = delete;
    LuPulseMonitor& operator=(const LuPulseMonitor&) = delete;

    // Asks the server for its defaults, sinks and sources over the open connection and waits for
    // the answer, at most timeoutMs (a connection still being made is waited for within that time).
    // Not on libpulse's thread.
    Snapshot query(int timeoutMs = 2000);
    bool isConnected() const { return m_state == Ready; }
    // Connections made so far, a reconnection included.
    int connections() const { return m_connections; }

private:
    enum State { Connecting, Ready, Down };

    void connectToServer();
    void dropContext();
    void scheduleRetry();
    void setState(State state);
    // libpulse's callbacks, in the source file.
    struct Callbacks;
    friend struct Callbacks;

    ChangeCallback m_onChange;
    pa_threaded_mainloop* m_loop = nullptr;
    pa_context* m_context = nullptr;
    pa_time_event* m_retry = nullptr;
    int m_retryDelayMs = 0;
    std::atomic<int> m_state { Connecting };
    std::atomic<int> m_connections { 0 };
    // Waiters on a connection or an answer. Taken inside libpulse's loop lock by its callbacks, so a
    // thread that holds it never takes the loop lock.
    QMutex m_waitMutex;
    QWaitCondition m_waitCondition;
};
