#include "host/system_audio/pulse_system_audio_backend.h"

#include <QByteArray>
#include <optional>
#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/introspect.h>
#include <pulse/mainloop.h>
#include <pulse/operation.h>
#include <pulse/stream.h>
#include <pulse/subscribe.h>

namespace vorlen {

namespace {

using Clock = std::chrono::steady_clock;

// ~20 ms per delivery: without a fragment size the server hands out data in 2-second bursts.
constexpr std::uint32_t kFragmentBytes =
    SystemAudioBackend::kSampleRate / 50 * SystemAudioBackend::kChannels * 2;

void release(pa_operation* operation)
{
    if (operation)
        pa_operation_unref(operation);
}

} // namespace

// Everything one capture owns, touched only by the capture thread.
class PulseSystemAudioBackend::Capture
{
public:
    Capture(PulseSystemAudioBackend& owner, pa_mainloop* loop, const DataCallback& onData,
            const StartedCallback& onStarted, const FailedCallback& onFailed)
        : m_owner(owner), m_loop(loop), m_onData(onData), m_onStarted(onStarted), m_onFailed(onFailed)
    {}
    ~Capture()
    {
        closeStream();
        closeContext();
    }

    void run();

private:
    void openContext();
    void closeContext();
    void openStream();
    void closeStream();
    void lost();
    void askForDefaults();
    // Ends the first start on a failure; false when it had already been reported.
    bool failStart(bool noOutputDevice, const QString& description);

    static void onSubscription(pa_context*, pa_subscription_event_type_t type, std::uint32_t, void* self);
    static void onServerInfo(pa_context*, const pa_server_info* info, void* self);
    static void onSinkInfo(pa_context*, const pa_sink_info* info, int eol, void* self);
    static void onReadable(pa_stream* stream, size_t, void* self);

    PulseSystemAudioBackend& m_owner;
    pa_mainloop* m_loop;
    const DataCallback& m_onData;
    const StartedCallback& m_onStarted;
    const FailedCallback& m_onFailed;

    pa_context* m_context = nullptr;
    bool m_subscribed = false;
    pa_stream* m_stream = nullptr;
    QByteArray m_defaultSink;  // what the server last named as its default output
    QByteArray m_recordedSink; // the output whose monitor the stream records, if any
    QByteArray m_lastOutput;   // the output recorded last, kept while the stream is lost
    QByteArray m_monitor;      // that output's monitor source
    QString m_outputDescription;
    bool m_defaultsPending = false;
    bool m_started = false;
    bool m_ended = false;
    bool m_announceSwitch = false; // the next data comes from an output other than the first
    std::optional<Clock::time_point> m_lostAt;
    Clock::time_point m_retryAt;
};

void PulseSystemAudioBackend::Capture::run()
{
    m_retryAt = Clock::now();
    while (!m_owner.m_stopRequested.load() && !m_ended) {
        const auto now = Clock::now();
        if (!m_context && now >= m_retryAt)
            openContext();
        if (m_context) {
            const pa_context_state_t state = pa_context_get_state(m_context);
            if (state == PA_CONTEXT_READY && !m_subscribed) {
                m_subscribed = true;
                pa_context_set_subscribe_callback(m_context, &Capture::onSubscription, this);
                release(pa_context_subscribe(
                    m_context,
                    pa_subscription_mask_t(PA_SUBSCRIPTION_MASK_SERVER | PA_SUBSCRIPTION_MASK_SINK), nullptr,
                    nullptr));
                askForDefaults();
            } else if (!PA_CONTEXT_IS_GOOD(state)) {
                const QString description = QString::fromUtf8(pa_strerror(pa_context_errno(m_context)));
                closeStream();
                closeContext();
                if (failStart(false, description))
                    break;
                lost();
            }
        }
        if (m_stream) {
            const pa_stream_state_t state = pa_stream_get_state(m_stream);
            if (!PA_STREAM_IS_GOOD(state)) {
                // The output went away under the stream (it is never moved elsewhere): ask which
                // output is the default now.
                closeStream();
                if (!m_started) {
                    if (failStart(true, QStringLiteral("no output device to capture")))
                        break;
                }
                m_recordedSink.clear();
                lost();
                askForDefaults();
            }
        }
        if (m_stream && !m_started && pa_stream_get_state(m_stream) == PA_STREAM_READY) {
            // Running once audio can flow: a quiet output may deliver its first data seconds later.
            m_started = true;
            m_onStarted(std::nullopt);
        }
        if (m_owner.m_recheckRequested.exchange(false) && m_started) {
            // A dropped stream or connection is noticed on its own; a default that changed while
            // the server could not tell (asleep) is asked for again.
            if (m_context)
                askForDefaults();
            else
                m_retryAt = now;
        }
        const int timeout = m_context ? 200 : int(m_owner.m_retryInterval.count());
        if (pa_mainloop_prepare(m_loop, timeout * 1000) < 0 || pa_mainloop_poll(m_loop) < 0 ||
            pa_mainloop_dispatch(m_loop) < 0) {
            // Only quit() or a broken poll get here; a stop request is checked above.
            if (!m_owner.m_stopRequested.load() && m_started)
                m_onFailed(QStringLiteral("The sound server's event loop failed"));
            break;
        }
    }
}

bool PulseSystemAudioBackend::Capture::failStart(bool noOutputDevice, const QString& description)
{
    if (m_started)
        return false;
    m_ended = true;
    StartFailure failure;
    failure.noOutputDevice = noOutputDevice;
    failure.description = description;
    m_onStarted(failure);
    return true;
}

void PulseSystemAudioBackend::Capture::lost()
{
    if (!m_lostAt) {
        m_lostAt = Clock::now();
        if (m_owner.m_events.onInterrupted)
            m_owner.m_events.onInterrupted();
    }
    m_retryAt = Clock::now() + m_owner.m_retryInterval;
}

void PulseSystemAudioBackend::Capture::openContext()
{
    m_context = pa_context_new(pa_mainloop_get_api(m_loop), "Vorlen");
    m_subscribed = false;
    m_defaultsPending = false;
    if (!m_context || pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        const QString description =
            QString::fromUtf8(pa_strerror(m_context ? pa_context_errno(m_context) : PA_ERR_INTERNAL));
        closeContext();
        if (!failStart(false, description))
            lost();
    }
}

void PulseSystemAudioBackend::Capture::closeContext()
{
    if (!m_context)
        return;
    pa_context_set_subscribe_callback(m_context, nullptr, nullptr);
    pa_context_disconnect(m_context);
    pa_context_unref(m_context);
    m_context = nullptr;
    m_subscribed = false;
    m_defaultsPending = false;
}

void PulseSystemAudioBackend::Capture::askForDefaults()
{
    if (!m_context || m_defaultsPending || pa_context_get_state(m_context) != PA_CONTEXT_READY)
        return;
    m_defaultsPending = true;
    release(pa_context_get_server_info(m_context, &Capture::onServerInfo, this));
}

void PulseSystemAudioBackend::Capture::onSubscription(pa_context*, pa_subscription_event_type_t type,
                                                      std::uint32_t, void* self)
{
    auto* capture = static_cast<Capture*>(self);
    const auto facility = type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
    // A new default output is a server change; a removed output may leave the default to a sink
    // that was just added.
    if (facility == PA_SUBSCRIPTION_EVENT_SERVER ||
        (facility == PA_SUBSCRIPTION_EVENT_SINK &&
         (type & PA_SUBSCRIPTION_EVENT_TYPE_MASK) != PA_SUBSCRIPTION_EVENT_CHANGE))
        capture->askForDefaults();
}

void PulseSystemAudioBackend::Capture::onServerInfo(pa_context* context, const pa_server_info* info,
                                                    void* self)
{
    auto* capture = static_cast<Capture*>(self);
    capture->m_defaultsPending = false;
    capture->m_defaultSink =
        info && info->default_sink_name ? QByteArray(info->default_sink_name) : QByteArray();
    if (capture->m_defaultSink.isEmpty()) {
        if (!capture->m_started)
            capture->failStart(true, QStringLiteral("no output device to capture"));
        return; // nothing to record until an output appears
    }
    if (capture->m_defaultSink == capture->m_recordedSink && capture->m_stream)
        return;
    release(pa_context_get_sink_info_by_name(context, capture->m_defaultSink.constData(),
                                             &Capture::onSinkInfo, capture));
}

void PulseSystemAudioBackend::Capture::onSinkInfo(pa_context*, const pa_sink_info* info, int eol, void* self)
{
    auto* capture = static_cast<Capture*>(self);
    if (eol != 0) {
        if (eol < 0 && !capture->m_started)
            capture->failStart(true, QStringLiteral("no output device to capture"));
        return;
    }
    if (!info || !info->name || QByteArray(info->name) != capture->m_defaultSink)
        return; // an answer about an output that is no longer the default
    if (capture->m_stream && capture->m_recordedSink == capture->m_defaultSink)
        return;
    capture->closeStream();
    // After a lost stream the output may be the same one again; only another output is a switch.
    if (!capture->m_lastOutput.isEmpty() && capture->m_lastOutput != capture->m_defaultSink)
        capture->m_announceSwitch = true;
    capture->m_lastOutput = capture->m_defaultSink;
    capture->m_recordedSink = capture->m_defaultSink;
    capture->m_monitor = info->monitor_source_name ? QByteArray(info->monitor_source_name)
                                                   : capture->m_defaultSink + ".monitor";
    capture->m_outputDescription = QString::fromUtf8(info->description ? info->description : info->name);
    capture->openStream();
}

void PulseSystemAudioBackend::Capture::openStream()
{
    pa_sample_spec sampleFormat{};
    sampleFormat.format = PA_SAMPLE_S16LE;
    sampleFormat.rate = kSampleRate;
    sampleFormat.channels = kChannels;
    pa_buffer_attr attributes{};
    attributes.maxlength = static_cast<std::uint32_t>(-1);
    attributes.tlength = static_cast<std::uint32_t>(-1);
    attributes.prebuf = static_cast<std::uint32_t>(-1);
    attributes.minreq = static_cast<std::uint32_t>(-1);
    attributes.fragsize = kFragmentBytes;
    m_stream = pa_stream_new(m_context, "System audio", &sampleFormat, nullptr);
    if (!m_stream) {
        lost();
        return;
    }
    pa_stream_set_read_callback(m_stream, &Capture::onReadable, this);
    // Never moved by the server: when the output goes, the capture chooses the next one itself
    // rather than being moved to whatever the server picks (the microphone, say).
    const auto flags = pa_stream_flags_t(PA_STREAM_ADJUST_LATENCY | PA_STREAM_DONT_MOVE);
    if (pa_stream_connect_record(m_stream, m_monitor.constData(), &attributes, flags) < 0) {
        closeStream();
        lost();
        return;
    }
}

void PulseSystemAudioBackend::Capture::closeStream()
{
    if (!m_stream)
        return;
    pa_stream_set_read_callback(m_stream, nullptr, nullptr);
    if (PA_STREAM_IS_GOOD(pa_stream_get_state(m_stream)))
        pa_stream_disconnect(m_stream);
    pa_stream_unref(m_stream);
    m_stream = nullptr;
}

void PulseSystemAudioBackend::Capture::onReadable(pa_stream* stream, size_t, void* self)
{
    auto* capture = static_cast<Capture*>(self);
    const void* data = nullptr;
    size_t size = 0;
    while (pa_stream_readable_size(stream) > 0) {
        if (pa_stream_peek(stream, &data, &size) < 0)
            return;
        if (size == 0)
            return;
        if (data) {
            if (capture->m_lostAt) {
                const auto gap =
                    std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - *capture->m_lostAt);
                capture->m_lostAt.reset();
                if (capture->m_owner.m_events.onResumed)
                    capture->m_owner.m_events.onResumed(gap.count());
            }
            if (capture->m_announceSwitch) {
                capture->m_announceSwitch = false;
                if (capture->m_owner.m_events.onSwitched)
                    capture->m_owner.m_events.onSwitched(capture->m_outputDescription);
            }
            capture->m_onData(static_cast<const char*>(data), static_cast<std::int64_t>(size));
        }
        // A hole (no data) is left out, as the server leaves it out of its own time line.
        pa_stream_drop(stream);
    }
}

PulseSystemAudioBackend::PulseSystemAudioBackend(std::chrono::milliseconds retryInterval)
    : m_retryInterval(retryInterval)
{}

PulseSystemAudioBackend::~PulseSystemAudioBackend()
{
    stop();
}

void PulseSystemAudioBackend::setSourceEvents(SourceEvents events)
{
    m_events = std::move(events);
}

void PulseSystemAudioBackend::start(DataCallback onData, StartedCallback onStarted, FailedCallback onFailed)
{
    stop();
    m_stopRequested = false;
    m_recheckRequested = false;
    {
        std::lock_guard lock(m_loopMutex);
        m_loop = pa_mainloop_new();
    }
    m_thread = std::thread(
        [this, onData = std::move(onData), onStarted = std::move(onStarted), onFailed = std::move(onFailed)] {
            Capture(*this, m_loop, onData, onStarted, onFailed).run();
        });
}

void PulseSystemAudioBackend::wake()
{
    std::lock_guard lock(m_loopMutex);
    if (m_loop)
        pa_mainloop_wakeup(m_loop);
}

void PulseSystemAudioBackend::recheck()
{
    m_recheckRequested = true;
    wake();
}

void PulseSystemAudioBackend::stop()
{
    m_stopRequested = true;
    wake();
    if (m_thread.joinable())
        m_thread.join();
    std::lock_guard lock(m_loopMutex);
    if (m_loop) {
        pa_mainloop_free(m_loop);
        m_loop = nullptr;
    }
}

} // namespace vorlen
