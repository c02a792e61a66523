/*
 * Asks a running PulseAudio server for its default source and sink. The query runs on a private
 * main loop that is turned by hand on the calling thread, so the caller blocks until the answer, a
 * failure or the deadline. The callback runs inside that loop and fills a Query on the caller's
 * stack.
 */
#include "vorlen_pulse/pulse_server_defaults.h"

#include <chrono>
#include <pulse/context.h>
#include <pulse/introspect.h>
#include <pulse/mainloop.h>

namespace vorlen {

namespace {

struct Query
{
    bool done = false;
    PulseServerDefaults defaults;
};

void onServerInfo(pa_context*, const pa_server_info* info, void* userdata)
{
    auto* query = static_cast<Query*>(userdata);
    if (info && info->default_source_name)
        query->defaults.sourceName = QString::fromUtf8(info->default_source_name);
    if (info && info->default_sink_name)
        query->defaults.sinkName = QString::fromUtf8(info->default_sink_name);
    // Set even when info is null, so a failed request ends the wait at once.
    query->done = true;
}

} // namespace

PulseServerDefaults pulseServerDefaults()
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::seconds(1);
    pa_mainloop* loop = pa_mainloop_new();
    pa_context* context = pa_context_new(pa_mainloop_get_api(loop), "Vorlen");
    Query query;
    pa_operation* operation = nullptr;
    if (context && pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0) {
        while (!query.done && Clock::now() < deadline) {
            const pa_context_state_t state = pa_context_get_state(context);
            if (!PA_CONTEXT_IS_GOOD(state))
                break;
            // Testing operation keeps the request to a single one while the loop goes on turning.
            if (state == PA_CONTEXT_READY && !operation)
                operation = pa_context_get_server_info(context, onServerInfo, &query);
            // The timeout is in microseconds: 50000 is 50 ms, so a silent server cannot hold up
            // the deadline check for long.
            if (pa_mainloop_prepare(loop, 50000) < 0 || pa_mainloop_poll(loop) < 0 ||
                pa_mainloop_dispatch(loop) < 0)
                break;
        }
    }
    if (operation) {
        pa_operation_cancel(operation);
        pa_operation_unref(operation);
    }
    // The context uses the loop's API, so it is released before the loop is freed.
    if (context) {
        pa_context_disconnect(context);
        pa_context_unref(context);
    }
    pa_mainloop_free(loop);
    return query.defaults;
}

} // namespace vorlen
