/*
 * Keeps a PulseAudio connection alive on a threaded main loop, reports device changes and answers
 * blocking queries. The context's state callback drives m_state; a failure arms a timer, and the
 * timer replaces the context with a new one. query() sends its requests under the loop lock, then
 * sleeps on m_waitCondition until the reply callbacks have counted them off or the connection is
 * lost. The loop lock guards the context and the retry fields, while m_waitMutex guards a query's
 * answers.
 */
#include "platform/rtc/lupulsemonitor.h"

#include <QDeadlineTimer>
#include <QMutexLocker>

#include <pulse/context.h>
#include <pulse/introspect.h>
#include <pulse/subscribe.h>
#include <pulse/thread-mainloop.h>
#include <pulse/timeval.h>

namespace {
constexpr int s_firstRetryMs = 1000;
constexpr int s_longestRetryMs = 30000;

// One query's answers, filled on libpulse's thread under the monitor's wait lock.
struct QueryState {
    LuPulseMonitor::Snapshot snapshot;
    int pending = 3;
    QMutex* mutex = nullptr;
    QWaitCondition* condition = nullptr;

    // Call with the mutex held: the waiter tests pending under it, so the wake cannot fall between
    // its test and its sleep.
    void finishOne()
    {
        --pending;
        condition->wakeAll();
    }
};

void onServerInfo(pa_context*, const pa_server_info* info, void* userdata)
{
    auto* state = static_cast<QueryState*>(userdata);
    QMutexLocker locker(state->mutex);
    if (info) {
        state->snapshot.defaultSink = QString::fromUtf8(info->default_sink_name);
        state->snapshot.defaultSource = QString::fromUtf8(info->default_source_name);
    }
    state->finishOne();
}

void onSinkInfo(pa_context*, const pa_sink_info* info, int eol, void* userdata)
{
    auto* state = static_cast<QueryState*>(userdata);
    QMutexLocker locker(state->mutex);
    // eol is positive at the end of the list and negative on an error; both count as the reply's
    // end, so a failed list does not hold query() until its deadline.
    if (eol) {
        state->finishOne();
        return;
    }
    if (info)
        state->snapshot.sinks.append({ QString::fromUtf8(info->name), QString::fromUtf8(info->description), false });
}

void onSourceInfo(pa_context*, const pa_source_info* info, int eol, void* userdata)
{
    auto* state = static_cast<QueryState*>(userdata);
    QMutexLocker locker(state->mutex);
    if (eol) {
        state->finishOne();
        return;
    }
    if (info) {
        state->snapshot.sources.append({ QString::fromUtf8(info->name), QString::fromUtf8(info->description),
            info->monitor_of_sink != PA_INVALID_INDEX });
    }
}
} // namespace

// libpulse runs these with the loop lock held, so they use m_context and the retry fields without
// further locking. userdata is the monitor.
struct LuPulseMonitor::Callbacks {
    static void onContextState(pa_context* context, void* userdata)
    {
        auto* monitor = static_cast<LuPulseMonitor*>(userdata);
        if (context != monitor->m_context)
            return;
        switch (pa_context_get_state(context)) {
        case PA_CONTEXT_READY: {
            // The next loss starts again at the first delay, not at the one this outage had
            // reached.
            monitor->m_retryDelayMs = 0;
            ++monitor->m_connections;
            // Set before the subscription is requested, so that no event arrives without a
            // receiver.
            pa_context_set_subscribe_callback(context, &Callbacks::onSubscription, monitor);
            const auto mask = pa_subscription_mask_t(
                PA_SUBSCRIPTION_MASK_SINK | PA_SUBSCRIPTION_MASK_SOURCE | PA_SUBSCRIPTION_MASK_SERVER);
            if (pa_operation* operation = pa_context_subscribe(context, mask, nullptr, nullptr))
                pa_operation_unref(operation);
            // Last, because it wakes the threads waiting in query() and runs the change callback:
            // by then the connection is counted and the subscription requested.
            monitor->setState(Ready);
            break;
        }
        case PA_CONTEXT_FAILED:
        case PA_CONTEXT_TERMINATED:
            // The context is let go from the retry, not from inside its own callback.
            monitor->setState(Down);
            monitor->scheduleRetry();
            break;
        default:
            break;
        }
    }

    static void onSubscription(pa_context*, pa_subscription_event_type_t type, uint32_t, void* userdata)
    {
        auto* monitor = static_cast<LuPulseMonitor*>(userdata);
        // The type packs two values: 0x21 splits into facility 1 (a source) and kind 0x20
        // (removed).
        const int facility = type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
        const int kind = type & PA_SUBSCRIPTION_EVENT_TYPE_MASK;
        // A sink or source that comes or goes changes the lists; a change of one that stays (its state
        // as streams start and stop, its volume) does not, and would wake the engine for nothing. The
        // server's own change is a new default device.
        const bool devices = (facility == PA_SUBSCRIPTION_EVENT_SINK || facility == PA_SUBSCRIPTION_EVENT_SOURCE)
            && (kind == PA_SUBSCRIPTION_EVENT_NEW || kind == PA_SUBSCRIPTION_EVENT_REMOVE);
        if ((devices || facility == PA_SUBSCRIPTION_EVENT_SERVER) && monitor->m_onChange)
            monitor->m_onChange();
    }

    static void onRetry(pa_mainloop_api* api, pa_time_event* event, const struct timeval*, void* userdata)
    {
        auto* monitor = static_cast<LuPulseMonitor*>(userdata);
        api->time_free(event);
        // Cleared before connecting: if that fails at once, scheduleRetry() would take the old
        // pointer for an armed timer and no further attempt would follow.
        monitor->m_retry = nullptr;
        monitor->connectToServer();
    }
};

LuPulseMonitor::LuPulseMonitor(ChangeCallback onChange)
    : m_onChange(std::move(onChange))
{
    m_loop = pa_threaded_mainloop_new();
    if (!m_loop) {
        // Without a loop the monitor stays Down for good, and query() returns an empty snapshot at
        // once.
        m_state = Down;
        return;
    }
    pa_threaded_mainloop_set_name(m_loop, "lu-rtc-pulse");
    if (pa_threaded_mainloop_start(m_loop) < 0) {
        pa_threaded_mainloop_free(m_loop);
        m_loop = nullptr;
        m_state = Down;
        return;
    }
    // The loop's thread is already running, so the context is set up under the lock.
    pa_threaded_mainloop_lock(m_loop);
    connectToServer();
    pa_threaded_mainloop_unlock(m_loop);
}

LuPulseMonitor::~LuPulseMonitor()
{
    if (!m_loop)
        return;
    // This waits for the loop's thread to end, so the loop lock must not be held here, nor may the
    // monitor be destroyed from its own change callback.
    pa_threaded_mainloop_stop(m_loop);
    // The loop's thread has ended: nothing runs the callbacks any more.
    if (m_retry)
        pa_threaded_mainloop_get_api(m_loop)->time_free(m_retry);
    dropContext();
    pa_threaded_mainloop_free(m_loop);
}

// With the loop locked (or on its thread).
void LuPulseMonitor::connectToServer()
{
    // After a failure the old context is still held; it is released here, before its successor is
    // made.
    dropContext();
    setState(Connecting);
    m_context = pa_context_new(pa_threaded_mainloop_get_api(m_loop), "lu-rtc");
    if (!m_context) {
        setState(Down);
        scheduleRetry();
        return;
    }
    pa_context_set_state_callback(m_context, &Callbacks::onContextState, this);
    // The engine never starts a sound server of its own.
    if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        setState(Down);
        scheduleRetry();
    }
}

void LuPulseMonitor::dropContext()
{
    if (!m_context)
        return;
    // Disconnecting moves the context to TERMINATED; with the callback still set, that would
    // report Down and arm a retry for a context being dropped on purpose.
    pa_context_set_state_callback(m_context, nullptr, nullptr);
    pa_context_set_subscribe_callback(m_context, nullptr, nullptr);
    pa_context_disconnect(m_context);
    pa_context_unref(m_context);
    m_context = nullptr;
}

void LuPulseMonitor::scheduleRetry()
{
    // One failure can be reported twice, by the state callback and by the result of
    // pa_context_connect. The second report must neither add a timer nor double the delay again.
    if (m_retry)
        return;
    // Successive failures wait 1000, 2000, 4000, 8000 and 16000 ms, then 30000, since 32000 is
    // over the limit.
    m_retryDelayMs = m_retryDelayMs == 0 ? s_firstRetryMs : qMin(m_retryDelayMs * 2, s_longestRetryMs);
    struct timeval when;
    pa_gettimeofday(&when);
    pa_timeval_add(&when, pa_usec_t(m_retryDelayMs) * PA_USEC_PER_MSEC);
    pa_mainloop_api* api = pa_threaded_mainloop_get_api(m_loop);
    m_retry = api->time_new(api, &when, &Callbacks::onRetry, this);
}

void LuPulseMonitor::setState(State state)
{
    const State before = State(m_state.exchange(state));
    {
        // The state changes before the lock is taken, so a waiter either sees the new value in its
        // test or is already asleep and gets this wake.
        QMutexLocker locker(&m_waitMutex);
        m_waitCondition.wakeAll();
    }
    // A server that went away took its devices along; one that came (back) brings them.
    if (m_onChange && ((before == Ready) != (state == Ready)) && !(before == Connecting && state == Down))
        m_onChange();
}

LuPulseMonitor::Snapshot LuPulseMonitor::query(int timeoutMs)
{
    if (!m_loop)
        return {};
    // One deadline covers both waits: with 2000 ms, a connection that takes 1500 leaves 500 for
    // the answers.
    const QDeadlineTimer deadline(timeoutMs);
    {
        QMutexLocker locker(&m_waitMutex);
        while (m_state == Connecting && !deadline.hasExpired())
            m_waitCondition.wait(&m_waitMutex, deadline);
    }
    QueryState state;
    state.mutex = &m_waitMutex;
    state.condition = &m_waitCondition;
    pa_operation* operations[3] = { nullptr, nullptr, nullptr };
    pa_threaded_mainloop_lock(m_loop);
    // Checked again under the loop lock, as the connection may have gone since the wait ended.
    if (!m_context || m_state != Ready || pa_context_get_state(m_context) != PA_CONTEXT_READY) {
        pa_threaded_mainloop_unlock(m_loop);
        return {};
    }
    operations[0] = pa_context_get_server_info(m_context, onServerInfo, &state);
    operations[1] = pa_context_get_sink_info_list(m_context, onSinkInfo, &state);
    operations[2] = pa_context_get_source_info_list(m_context, onSourceInfo, &state);
    // No answer comes for a request that could not be sent (nothing answers while the loop is ours),
    // and the lists would be incomplete.
    bool unsent = false;
    for (pa_operation* operation : operations) {
        if (!operation) {
            // Changed without m_waitMutex, since the callbacks cannot run until the loop is
            // unlocked. With one request unsent, the wait below is for 2 replies, and unsent then
            // discards the result.
            --state.pending;
            unsent = true;
        }
    }
    pa_threaded_mainloop_unlock(m_loop);
    bool complete;
    {
        // Released before the loop lock is taken again: a callback holds that lock while it asks
        // for this mutex, so keeping both here would deadlock.
        QMutexLocker locker(&m_waitMutex);
        // A connection lost meanwhile answers nothing more: its loss ends the wait too.
        while (state.pending > 0 && m_state == Ready && !deadline.hasExpired())
            m_waitCondition.wait(&m_waitMutex, deadline);
        complete = state.pending == 0;
    }
    // Whatever has not answered by now never reaches `state`, which goes with this call.
    pa_threaded_mainloop_lock(m_loop);
    for (pa_operation* operation : operations) {
        if (!operation)
            continue;
        // Cancelled under the loop lock, so no callback is halfway through writing to state.
        if (pa_operation_get_state(operation) == PA_OPERATION_RUNNING)
            pa_operation_cancel(operation);
        pa_operation_unref(operation);
    }
    pa_threaded_mainloop_unlock(m_loop);
    if (!complete || unsent)
        return {};
    state.snapshot.answered = true;
    return state.snapshot;
}

QString LuPulseMonitor::Snapshot::description(const QString& name) const
{
    for (const Device& device : sinks) {
        if (device.name == name)
            return device.description;
    }
    for (const Device& device : sources) {
        if (device.name == name)
            return device.description;
    }
    return name;
}

// Also works on an empty snapshot, where only the ".monitor" ending decides.
bool LuPulseMonitor::Snapshot::isMonitor(const QString& name) const
{
    for (const Device& device : sources) {
        if (device.name == name)
            return device.monitor;
    }
    return name.endsWith(QLatin1String(".monitor"));
}
