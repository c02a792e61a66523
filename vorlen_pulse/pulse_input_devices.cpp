/*
 * Asks the sound server for its default input and its sources over a short-lived connection,
 * blocking the caller while it runs its own main loop. Both answers arrive in callbacks that fill
 * one shared Query, and the list is put in order once both are complete.
 */
#include "vorlen_pulse/pulse_input_devices.h"

#include <chrono>
#include <pulse/context.h>
#include <pulse/def.h>
#include <pulse/introspect.h>
#include <pulse/mainloop.h>

namespace vorlen {

namespace {

struct Query
{
    QList<PulseInputDevice> devices;
    QString defaultName;
    // Answers still awaited: the server info and the end of the source list. For example, 2 drops
    // to 1 when the server info arrives and to 0 at the list's end.
    int pending = 2;
};

void onServerInfo(pa_context*, const pa_server_info* info, void* userdata)
{
    auto* query = static_cast<Query*>(userdata);
    if (info && info->default_source_name)
        query->defaultName = QString::fromUtf8(info->default_source_name);
    --query->pending;
}

void onSourceInfo(pa_context*, const pa_source_info* info, int eol, void* userdata)
{
    auto* query = static_cast<Query*>(userdata);
    // Called once per source with eol 0, then once more with a nonzero eol at the end or on an
    // error; only that last call counts as the answer.
    if (eol != 0) {
        --query->pending;
        return;
    }
    if (info && info->name && info->monitor_of_sink == PA_INVALID_INDEX)
        query->devices.append({QString::fromUtf8(info->name),
                               QString::fromUtf8(info->description ? info->description : info->name)});
}

} // namespace

QList<PulseInputDevice> pulseInputDevices()
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::seconds(1);
    pa_mainloop* loop = pa_mainloop_new();
    pa_context* context = pa_context_new(pa_mainloop_get_api(loop), "Vorlen");
    Query query;
    bool asked = false;
    if (context && pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0) {
        while (query.pending > 0 && Clock::now() < deadline) {
            const pa_context_state_t state = pa_context_get_state(context);
            if (!PA_CONTEXT_IS_GOOD(state))
                break;
            // Requests are accepted only once the context is ready, and a later pass must not send
            // them again.
            if (state == PA_CONTEXT_READY && !asked) {
                asked = true;
                if (pa_operation* operation = pa_context_get_server_info(context, onServerInfo, &query))
                    pa_operation_unref(operation);
                if (pa_operation* operation = pa_context_get_source_info_list(context, onSourceInfo, &query))
                    pa_operation_unref(operation);
            }
            // Waits at most 50 ms (the timeout is in microseconds), so the deadline is checked
            // even when the server stays silent.
            if (pa_mainloop_prepare(loop, 50000) < 0 || pa_mainloop_poll(loop) < 0 ||
                pa_mainloop_dispatch(loop) < 0)
                break;
        }
    }
    if (context) {
        pa_context_disconnect(context);
        pa_context_unref(context);
    }
    pa_mainloop_free(loop);
    // A partial answer is dropped whole.
    if (query.pending > 0)
        return {};
    // The other inputs keep their order; with a default that is not listed, such as a monitor,
    // nothing moves.
    for (qsizetype i = 0; i < query.devices.size(); ++i) {
        if (query.devices[i].name == query.defaultName) {
            query.devices.move(i, 0);
            break;
        }
    }
    return query.devices;
}

} // namespace vorlen
