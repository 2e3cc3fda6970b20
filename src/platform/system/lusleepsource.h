#pragma once

#include <QDBusUnixFileDescriptor>
#include <QObject>

#include "core/lusingleton.h"

// The system's suspend and resume, as the program's sleep filter expects to see them: power
// broadcasts (LuNativeMessage::PowerBroadcast) handed to the application's native event filters.
// They come from logind's PrepareForSleep signal on the system bus (DBUS_SYSTEM_BUS_ADDRESS is
// honoured). While the program asks for it, a "delay" sleep inhibitor is held, so that the suspend
// waits until the program has acted on it; it is released once the suspend has been handed on.
// One per process; GUI thread only.
class LuSleepSource : public QObject, public LuSingleton<LuSleepSource> {
    Q_OBJECT

public:
    // Listens from now on; idempotent. Without a system bus, one log line and nothing more.
    void start();
    bool isListening() const;

    // True holds the delay inhibitor (taken asynchronously), false releases it.
    void setDelayHeld(bool held);
    // True while the program asks for the delay (whether or not logind has handed it over yet).
    bool isDelayHeld() const { return m_delayWanted; }
    // True from the moment logind handed over the inhibitor until it is released.
    bool hasInhibitor() const;

    // Hands a suspend (true) or a resume (false) to the native event filters.
    static void deliver(bool suspending);

private slots:
    void onPrepareForSleep(bool start);

private:
    friend class LuSingleton<LuSleepSource>;

    LuSleepSource();
    ~LuSleepSource() override = default;

    void requestInhibitor();

    bool m_listening = false;
    bool m_delayWanted = false;
    bool m_inhibitPending = false;
    QDBusUnixFileDescriptor m_inhibitor;
};
