#include "vorlen_pulse/pulse_capture_stream.h"

#include <pulse/context.h>
#include <pulse/def.h>
#include <pulse/error.h>
#include <pulse/introspect.h>
#include <pulse/mainloop.h>
#include <pulse/operation.h>
#include <pulse/stream.h>
#include <pulse/subscribe.h>

namespace vorlen {

namespace {

using Clock = std::chrono::steady_clock;

void release(pa_operation* operation)
{
    if (operation)
        pa_operation_unref(operation);
}

const QString kNoDevice = QStringLiteral("no output device to capture");
const QString kNoInput = QStringLiteral("no input device to capture");

} // namespace

// Everything one capture owns, touched only by the capture thread.
class PulseCaptureStream::Capture
{
public:
    Capture(PulseCaptureStream& owner, Target target, const Callbacks& callbacks)
        : m_owner(owner), m_loop(owner.m_loop), m_target(std::move(target)), m_callbacks(callbacks)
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
    void lost(bool server);
    void askForDefaults();
    void chooseDevice(const QByteArray& name, const QString& description, const QByteArray& recordFrom);
    void noDevice();
    void tellNoInput();
    // Ends the first start on a failure; false when it had already been reported.
    bool failStart(bool noDevice, const QString& description);

    static void onSubscription(pa_context*, pa_subscription_event_type_t type, std::uint32_t, void* self);
    static void onServerInfo(pa_context*, const pa_server_info* info, void* self);
    static void onSinkInfo(pa_context*, const pa_sink_info* info, int eol, void* self);
    static void onSourceInfo(pa_context*, const pa_source_info* info, int eol, void* self);
    static void onReadable(pa_stream* stream, size_t, void* self);

    PulseCaptureStream& m_owner;
    pa_mainloop* m_loop;
    Target m_target;
    const Callbacks& m_callbacks;

    pa_context* m_context = nullptr;
    bool m_subscribed = false;
    pa_stream* m_stream = nullptr;
    QByteArray m_wanted;     // the device the server's last answer points to
    QByteArray m_recorded;   // the device the stream records, if any
    QByteArray m_lastDevice; // the device recorded last, kept while the stream is lost
    QByteArray m_recordFrom; // the source the stream reads (an output's monitor, or the input)
    QString m_description;
    bool m_chosenGone = false; // the chosen input disappeared: the default one stands in
    bool m_defaultsPending = false;
    bool m_started = false;
    bool m_ended = false;
    bool m_announceSwitch = false;
    bool m_noInputTold = false;
    bool m_serverLost = false;
    // No input was found while the server may still be bringing its devices back.
    bool m_noInputPending = false;
    // A device was chosen in that time: whether it is a switch is told after it.
    bool m_switchPending = false;
    Clock::time_point m_devicesGraceUntil;
    std::optional<Clock::time_point> m_lostAt;
    Clock::time_point m_retryAt;
};

void PulseCaptureStream::Capture::run()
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
                if (m_started)
                    m_devicesGraceUntil = now + kDevicesGrace;
                pa_context_set_subscribe_callback(m_context, &Capture::onSubscription, this);
                const auto mask = pa_subscription_mask_t(
                    PA_SUBSCRIPTION_MASK_SERVER | PA_SUBSCRIPTION_MASK_SINK | PA_SUBSCRIPTION_MASK_SOURCE);
                release(pa_context_subscribe(m_context, mask, nullptr, nullptr));
                askForDefaults();
            } else if (!PA_CONTEXT_IS_GOOD(state)) {
                const QString description = QString::fromUtf8(pa_strerror(pa_context_errno(m_context)));
                closeStream();
                closeContext();
                if (failStart(false, description))
                    break;
                m_recorded.clear();
                lost(true);
            }
        }
        if (m_stream) {
            const pa_stream_state_t state = pa_stream_get_state(m_stream);
            if (!PA_STREAM_IS_GOOD(state)) {
                // The device went away under the stream (it is never moved elsewhere): ask what
                // the server offers now.
                closeStream();
                if (failStart(true, m_target.outputMonitor ? kNoDevice : kNoInput))
                    break;
                m_recorded.clear();
                lost(false);
                askForDefaults();
            } else if (state == PA_STREAM_READY && !m_started) {
                // Running once audio can flow: a quiet output may deliver its first data seconds later.
                m_started = true;
                m_callbacks.onStarted(std::nullopt);
            }
        }
        if (m_noInputPending && now >= m_devicesGraceUntil)
            tellNoInput();
        if (m_switchPending && now >= m_devicesGraceUntil) {
            m_switchPending = false;
            if (!m_recorded.isEmpty()) {
                if (!m_lastDevice.isEmpty() && m_lastDevice != m_recorded)
                    m_announceSwitch = true;
                m_lastDevice = m_recorded;
            }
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
            if (!m_owner.m_stopRequested.load() && m_started && m_callbacks.onFailed)
                m_callbacks.onFailed(QStringLiteral("The sound server's event loop failed"));
            break;
        }
    }
}

bool PulseCaptureStream::Capture::failStart(bool noDevice, const QString& description)
{
    if (m_started)
        return false;
    m_ended = true;
    StartFailure failure;
    failure.noDevice = noDevice;
    failure.description = description;
    m_callbacks.onStarted(failure);
    return true;
}

void PulseCaptureStream::Capture::lost(bool server)
{
    m_serverLost = m_serverLost || server;
    if (!m_lostAt) {
        m_lostAt = Clock::now();
        if (m_callbacks.onInterrupted)
            m_callbacks.onInterrupted();
    }
    m_retryAt = Clock::now() + m_owner.m_retryInterval;
}

void PulseCaptureStream::Capture::openContext()
{
    m_context = pa_context_new(pa_mainloop_get_api(m_loop), "Vorlen");
    m_subscribed = false;
    m_defaultsPending = false;
    if (!m_context || pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        const QString description =
            QString::fromUtf8(pa_strerror(m_context ? pa_context_errno(m_context) : PA_ERR_INTERNAL));
        closeContext();
        if (!failStart(false, description))
            lost(true);
    }
}

void PulseCaptureStream::Capture::closeContext()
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

void PulseCaptureStream::Capture::askForDefaults()
{
    if (!m_context || m_defaultsPending || pa_context_get_state(m_context) != PA_CONTEXT_READY)
        return;
    m_defaultsPending = true;
    release(pa_context_get_server_info(m_context, &Capture::onServerInfo, this));
}

void PulseCaptureStream::Capture::onSubscription(pa_context*, pa_subscription_event_type_t type,
                                                 std::uint32_t, void* self)
{
    auto* capture = static_cast<Capture*>(self);
    const auto facility = type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
    const bool addedOrRemoved = (type & PA_SUBSCRIPTION_EVENT_TYPE_MASK) != PA_SUBSCRIPTION_EVENT_CHANGE;
    // A new default is a server change; a device that comes or goes may change what is available.
    if (facility == PA_SUBSCRIPTION_EVENT_SERVER ||
        ((facility == PA_SUBSCRIPTION_EVENT_SINK || facility == PA_SUBSCRIPTION_EVENT_SOURCE) &&
         addedOrRemoved))
        capture->askForDefaults();
}

void PulseCaptureStream::Capture::onServerInfo(pa_context* context, const pa_server_info* info, void* self)
{
    auto* capture = static_cast<Capture*>(self);
    capture->m_defaultsPending = false;
    if (capture->m_target.outputMonitor) {
        capture->m_wanted =
            info && info->default_sink_name ? QByteArray(info->default_sink_name) : QByteArray();
    } else if (!capture->m_target.source.isEmpty() && !capture->m_chosenGone) {
        capture->m_wanted = capture->m_target.source;
    } else {
        capture->m_wanted =
            info && info->default_source_name ? QByteArray(info->default_source_name) : QByteArray();
    }
    if (capture->m_wanted.isEmpty()) {
        capture->noDevice();
        return;
    }
    if (capture->m_wanted == capture->m_recorded && capture->m_stream)
        return;
    if (capture->m_target.outputMonitor)
        release(pa_context_get_sink_info_by_name(context, capture->m_wanted.constData(), &Capture::onSinkInfo,
                                                 capture));
    else
        release(pa_context_get_source_info_by_name(context, capture->m_wanted.constData(),
                                                   &Capture::onSourceInfo, capture));
}

void PulseCaptureStream::Capture::noDevice()
{
    if (!m_started) {
        failStart(true, m_target.outputMonitor ? kNoDevice : kNoInput);
        return;
    }
    closeStream();
    m_recorded.clear();
    lost(false);
    if (!m_target.outputMonitor) {
        m_noInputPending = true;
        if (Clock::now() >= m_devicesGraceUntil)
            tellNoInput();
    }
}

void PulseCaptureStream::Capture::tellNoInput()
{
    m_noInputPending = false;
    if (m_noInputTold)
        return;
    m_noInputTold = true;
    if (m_callbacks.onNoInput)
        m_callbacks.onNoInput();
}

void PulseCaptureStream::Capture::onSinkInfo(pa_context*, const pa_sink_info* info, int eol, void* self)
{
    auto* capture = static_cast<Capture*>(self);
    if (eol != 0) {
        if (eol < 0 && !capture->m_started)
            capture->failStart(true, kNoDevice);
        return;
    }
    if (!info || !info->name || QByteArray(info->name) != capture->m_wanted)
        return; // an answer about an output that is no longer the default
    const QByteArray monitor =
        info->monitor_source_name ? QByteArray(info->monitor_source_name) : capture->m_wanted + ".monitor";
    capture->chooseDevice(capture->m_wanted,
                          QString::fromUtf8(info->description ? info->description : info->name), monitor);
}

void PulseCaptureStream::Capture::onSourceInfo(pa_context*, const pa_source_info* info, int eol, void* self)
{
    auto* capture = static_cast<Capture*>(self);
    if (eol < 0) {
        // The wanted input is not there: the chosen one gives way to the default, and with no
        // default there is no input at all.
        if (!capture->m_target.source.isEmpty() && !capture->m_chosenGone &&
            capture->m_wanted == capture->m_target.source) {
            capture->m_chosenGone = true;
            capture->askForDefaults();
        } else {
            capture->noDevice();
        }
        return;
    }
    if (eol > 0 || !info || !info->name || QByteArray(info->name) != capture->m_wanted)
        return;
    if (info->monitor_of_sink != PA_INVALID_INDEX) {
        // An output's monitor is not a microphone: recording it would record the meeting's sound.
        capture->noDevice();
        return;
    }
    capture->chooseDevice(capture->m_wanted,
                          QString::fromUtf8(info->description ? info->description : info->name),
                          capture->m_wanted);
}

void PulseCaptureStream::Capture::chooseDevice(const QByteArray& name, const QString& description,
                                               const QByteArray& recordFrom)
{
    if (m_stream && m_recorded == name)
        return;
    closeStream();
    // After a lost stream the device may be the same one again; only another device is a switch.
    // While a server that came back is still bringing its devices back, what it offers first (a
    // placeholder output, say) is no switch: what it settles on is compared after the grace.
    if (Clock::now() < m_devicesGraceUntil) {
        m_switchPending = true;
    } else {
        if (!m_lastDevice.isEmpty() && m_lastDevice != name)
            m_announceSwitch = true;
        m_lastDevice = name;
    }
    m_recorded = name;
    m_recordFrom = recordFrom;
    m_description = description;
    m_noInputTold = false;
    m_noInputPending = false;
    openStream();
}

void PulseCaptureStream::Capture::openStream()
{
    const Format& format = m_owner.m_format;
    pa_sample_spec sampleFormat{};
    sampleFormat.format = PA_SAMPLE_S16LE;
    sampleFormat.rate = static_cast<std::uint32_t>(format.sampleRate);
    sampleFormat.channels = static_cast<std::uint8_t>(format.channels);
    pa_buffer_attr attributes{};
    attributes.maxlength = static_cast<std::uint32_t>(-1);
    attributes.tlength = static_cast<std::uint32_t>(-1);
    attributes.prebuf = static_cast<std::uint32_t>(-1);
    attributes.minreq = static_cast<std::uint32_t>(-1);
    // Without a fragment size the server hands out data in 2-second bursts.
    attributes.fragsize =
        static_cast<std::uint32_t>(format.sampleRate * format.fragment.count() / 1000 * format.channels * 2);
    m_stream = pa_stream_new(m_context, m_target.outputMonitor ? "System audio" : "Microphone", &sampleFormat,
                             nullptr);
    if (!m_stream) {
        lost(false);
        return;
    }
    pa_stream_set_read_callback(m_stream, &Capture::onReadable, this);
    // Never moved by the server: when the device goes, the capture chooses the next one itself
    // rather than being moved to whatever the server picks (the microphone, say).
    const auto flags = pa_stream_flags_t(PA_STREAM_ADJUST_LATENCY | PA_STREAM_DONT_MOVE);
    if (pa_stream_connect_record(m_stream, m_recordFrom.constData(), &attributes, flags) < 0) {
        closeStream();
        lost(false);
    }
}

void PulseCaptureStream::Capture::closeStream()
{
    if (!m_stream)
        return;
    pa_stream_set_read_callback(m_stream, nullptr, nullptr);
    if (PA_STREAM_IS_GOOD(pa_stream_get_state(m_stream)))
        pa_stream_disconnect(m_stream);
    pa_stream_unref(m_stream);
    m_stream = nullptr;
}

void PulseCaptureStream::Capture::onReadable(pa_stream* stream, size_t, void* self)
{
    auto* capture = static_cast<Capture*>(self);
    const Callbacks& callbacks = capture->m_callbacks;
    const void* data = nullptr;
    size_t size = 0;
    while (pa_stream_readable_size(stream) > 0) {
        if (pa_stream_peek(stream, &data, &size) < 0 || size == 0)
            return;
        if (data) {
            if (capture->m_lostAt) {
                const auto gap =
                    std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - *capture->m_lostAt);
                const bool server = capture->m_serverLost;
                capture->m_lostAt.reset();
                capture->m_serverLost = false;
                if (callbacks.onResumed)
                    callbacks.onResumed(gap.count(), server);
            }
            if (capture->m_announceSwitch) {
                capture->m_announceSwitch = false;
                if (callbacks.onSwitched)
                    callbacks.onSwitched(capture->m_description);
            }
            callbacks.onData(static_cast<const char*>(data), static_cast<std::int64_t>(size));
        }
        // A hole (no data) is left out, as the server leaves it out of its own time line.
        pa_stream_drop(stream);
    }
}

PulseCaptureStream::PulseCaptureStream(Format format, std::chrono::milliseconds retryInterval)
    : m_format(format), m_retryInterval(retryInterval)
{}

PulseCaptureStream::~PulseCaptureStream()
{
    stop();
}

void PulseCaptureStream::start(Target target, Callbacks callbacks)
{
    stop();
    m_stopRequested = false;
    m_recheckRequested = false;
    {
        std::lock_guard lock(m_loopMutex);
        m_loop = pa_mainloop_new();
    }
    m_thread = std::thread([this, target = std::move(target), callbacks = std::move(callbacks)]() mutable {
        Capture(*this, std::move(target), callbacks).run();
    });
}

void PulseCaptureStream::wake()
{
    std::lock_guard lock(m_loopMutex);
    if (m_loop)
        pa_mainloop_wakeup(m_loop);
}

void PulseCaptureStream::recheck()
{
    m_recheckRequested = true;
    wake();
}

void PulseCaptureStream::stop()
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
