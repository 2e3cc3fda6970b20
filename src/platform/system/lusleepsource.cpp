/*
 * Listens on the system bus for logind's sleep signal and passes it on as a power message. While a
 * delay is wanted it also holds a descriptor from logind that makes the system wait before
 * sleeping. The descriptor arrives asynchronously, so the wish and the pending call are tracked
 * apart from it. Call start before setDelayHeld(true), which asks for nothing while the signal is
 * not being heard.
 */
#include "platform/system/lusleepsource.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

#include "core/lulogger.h"
#include "platform/system/lunativemessage.h"
#include "platform/system/lusystemcalllog.h"

namespace {
const QString kLogindService = QStringLiteral("org.freedesktop.login1");
const QString kLogindPath = QStringLiteral("/org/freedesktop/login1");
const QString kLogindManager = QStringLiteral("org.freedesktop.login1.Manager");
} // namespace

LuSleepSource::LuSleepSource()
    : QObject(nullptr)
{
}

// A failure leaves m_listening false, so a later call tries again; after a success further calls
// do nothing.
void LuSleepSource::start()
{
    if (m_listening)
        return;
    QDBusConnection bus = QDBusConnection::systemBus();
    // QtDBus offers only the string form of connect for bus signals.
    if (!bus.isConnected()
        || !bus.connect(kLogindService, kLogindPath, kLogindManager, QStringLiteral("PrepareForSleep"), this,
            SLOT(onPrepareForSleep(bool)))) {
        LuLogger::instance()->debugLog(QStringLiteral("LuSleepSource: 没有系统总线, 无法得知系统休眠"));
        return;
    }
    m_listening = true;
    LuSystemCallLog::record(QStringLiteral("sleep: listening to PrepareForSleep"));
}

bool LuSleepSource::isListening() const
{
    return m_listening;
}

void LuSleepSource::setDelayHeld(bool held)
{
    // Stored before anything else, because the reply to a call under way checks it.
    m_delayWanted = held;
    if (!held) {
        if (m_inhibitor.isValid())
            LuSystemCallLog::record(QStringLiteral("sleep: delay inhibitor released"));
        // The last copy of the descriptor closes it, which tells logind.
        m_inhibitor = QDBusUnixFileDescriptor();
        return;
    }
    // At most one descriptor is held or requested. If the delay is released and wanted again
    // during a call, no second call goes out and the first reply is kept.
    if (!m_inhibitor.isValid() && !m_inhibitPending && m_listening)
        requestInhibitor();
}

bool LuSleepSource::hasInhibitor() const
{
    return m_inhibitor.isValid();
}

void LuSleepSource::requestInhibitor()
{
    QDBusMessage call
        = QDBusMessage::createMethodCall(kLogindService, kLogindPath, kLogindManager, QStringLiteral("Inhibit"));
    // In "delay" mode logind postpones the sleep for a limited time only; it does not forbid it.
    call << QStringLiteral("sleep") << QStringLiteral("Quillmate-student")
         << QStringLiteral("Leaving the live class before the system sleeps") << QStringLiteral("delay");
    m_inhibitPending = true;
    // The watcher belongs to this object, which is also the context of the connection, so no reply
    // is handled after the source is gone.
    auto* watcher = new QDBusPendingCallWatcher(QDBusConnection::systemBus().asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* finished) {
        finished->deleteLater();
        // Cleared before the early returns, so a failed call does not block the next request.
        m_inhibitPending = false;
        const QDBusPendingReply<QDBusUnixFileDescriptor> reply = *finished;
        if (reply.isError()) {
            LuLogger::instance()->debugLog(QStringLiteral("LuSleepSource: Inhibit failed: ") + reply.error().message());
            return;
        }
        // Released while the call was under way: the descriptor just closes again.
        if (!m_delayWanted)
            return;
        // This copy keeps the descriptor open after the reply and its watcher are destroyed.
        m_inhibitor = reply.value();
        LuSystemCallLog::record(QStringLiteral("sleep: delay inhibitor taken"));
    });
}

void LuSleepSource::onPrepareForSleep(bool start)
{
    LuSystemCallLog::record(
        QStringLiteral("sleep: PrepareForSleep(%1)").arg(start ? QStringLiteral("true") : QStringLiteral("false")));
    // The filters run inside this call, so their work is done before the delay is released below.
    // Releasing first could let the system sleep in the middle of it.
    deliver(start);
    // The program has had its chance to act on the suspend; the system must not wait any longer.
    if (start && m_inhibitor.isValid()) {
        // The wish ends with the suspend; after the resume, setDelayHeld(true) must be called
        // again for the next sleep.
        m_delayWanted = false;
        m_inhibitor = QDBusUnixFileDescriptor();
        LuSystemCallLog::record(QStringLiteral("sleep: delay inhibitor released"));
    }
}

void LuSleepSource::deliver(bool suspending)
{
    LuNativeMessage message;
    message.message = LuNativeMessage::PowerBroadcast;
    message.wParam = suspending ? LuNativeMessage::PowerSuspend : LuNativeMessage::PowerResumeAutomatic;
    // The answer is ignored, as a filter that stops the message cannot stop the sleep.
    LuNativeMessage::deliver(message);
}
