/*
 * Asks a PulseAudio server once for its default devices, sinks and sources, and keeps the answers
 * for lookups by name. query() runs a private main loop on the calling thread: it connects, sends
 * three requests and iterates while the reply callbacks fill a QueryState on its stack. The
 * members are filled only once all three replies have ended, so the lookups never see a
 * half-received list.
 */
#include "platform/rtc/lupulseinfo.h"

#include <pulse/context.h>
#include <pulse/introspect.h>
#include <pulse/mainloop.h>

namespace {
// Bounds the wait for an absent or hung server: iterations of the non-blocking loop.
constexpr int s_maxIterations = 2000;

struct QueryState {
    QString defaultSink;
    QString defaultSource;
    QList<LuPulseInfo::Device> sinks;
    QList<LuPulseInfo::Device> sources;
    // Requests still open: query() starts it at 3, the server info takes one off, and so does the
    // end of each list.
    int pending = 0;
};

void onServerInfo(pa_context*, const pa_server_info* info, void* userdata)
{
    auto* state = static_cast<QueryState*>(userdata);
    // A failed request passes null: the defaults stay empty, but the request still counts as
    // finished.
    if (info) {
        state->defaultSink = QString::fromUtf8(info->default_sink_name);
        state->defaultSource = QString::fromUtf8(info->default_source_name);
    }
    --state->pending;
}

void onSinkInfo(pa_context*, const pa_sink_info* info, int eol, void* userdata)
{
    auto* state = static_cast<QueryState*>(userdata);
    // Each device comes in a call of its own, then a last call has eol set and no device. eol is
    // negative on an error, which closes the list here just the same.
    if (eol) {
        --state->pending;
        return;
    }
    if (info)
        state->sinks.append({ QString::fromUtf8(info->name), QString::fromUtf8(info->description), false });
}

void onSourceInfo(pa_context*, const pa_source_info* info, int eol, void* userdata)
{
    auto* state = static_cast<QueryState*>(userdata);
    if (eol) {
        --state->pending;
        return;
    }
    if (info) {
        state->sources.append({ QString::fromUtf8(info->name), QString::fromUtf8(info->description),
            info->monitor_of_sink != PA_INVALID_INDEX });
    }
}
} // namespace

bool LuPulseInfo::query()
{
    // Cleared first, so a failure at any later step leaves nothing from an earlier query.
    m_defaultSink.clear();
    m_defaultSource.clear();
    m_sinks.clear();
    m_sources.clear();

    pa_mainloop* loop = pa_mainloop_new();
    if (!loop)
        return false;
    pa_context* context = pa_context_new(pa_mainloop_get_api(loop), "lu-rtc");
    bool ok = false;
    if (context && pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0) {
        int iterations = 0;
        pa_context_state_t contextState = PA_CONTEXT_UNCONNECTED;
        while (iterations++ < s_maxIterations) {
            contextState = pa_context_get_state(context);
            if (contextState == PA_CONTEXT_READY || contextState == PA_CONTEXT_FAILED
                || contextState == PA_CONTEXT_TERMINATED)
                break;
            pa_mainloop_iterate(loop, 1, nullptr);
        }
        if (contextState == PA_CONTEXT_READY) {
            QueryState state;
            state.pending = 3;
            pa_operation* operations[] = {
                pa_context_get_server_info(context, onServerInfo, &state),
                pa_context_get_sink_info_list(context, onSinkInfo, &state),
                pa_context_get_source_info_list(context, onSourceInfo, &state),
            };
            // The count runs on from the connection loop, so both share the 2000: after 50 rounds
            // of connecting, 1950 are left.
            while (state.pending > 0 && iterations++ < s_maxIterations
                && pa_context_get_state(context) == PA_CONTEXT_READY)
                pa_mainloop_iterate(loop, 1, nullptr);
            for (pa_operation* operation : operations) {
                if (operation)
                    pa_operation_unref(operation);
            }
            ok = state.pending == 0;
            if (ok) {
                m_defaultSink = state.defaultSink;
                m_defaultSource = state.defaultSource;
                m_sinks = state.sinks;
                m_sources = state.sources;
            }
        }
        pa_context_disconnect(context);
    }
    // The context works through the loop's API, so its reference goes before the loop is freed.
    if (context)
        pa_context_unref(context);
    pa_mainloop_free(loop);
    return ok;
}

// Sinks are searched first, so a name in both lists gets the sink's description.
QString LuPulseInfo::description(const QString& name) const
{
    for (const Device& device : m_sinks) {
        if (device.name == name)
            return device.description;
    }
    for (const Device& device : m_sources) {
        if (device.name == name)
            return device.description;
    }
    return name;
}

bool LuPulseInfo::isMonitor(const QString& name) const
{
    for (const Device& device : m_sources) {
        if (device.name == name)
            return device.monitor;
    }
    // A source that is not in the list is judged by its name: "x.monitor" counts as a monitor, "x"
    // does not.
    return name.endsWith(QLatin1String(".monitor"));
}
