/*
 * Records through PulseAudio's blocking simple API on a thread that start() creates and stop()
 * joins. The thread opens the monitor, reports the outcome, then passes on blocks until
 * m_stopRequested is set or a read fails. The flag is looked at between reads, so stop() waits for
 * the current one. The callbacks run on this thread and must not call start() or stop(), which
 * would make it join itself.
 */
#include "host/system_audio/pulse_system_audio_backend.h"

#include "vorlen_pulse/pulse_server_defaults.h"

#include <pulse/error.h>
#include <pulse/simple.h>
#include <vector>

namespace vorlen {

namespace {

// ~20 ms per read: without a fragment size the server hands out data in 2-second bursts.
constexpr std::uint32_t kFragmentBytes =
    SystemAudioBackend::kSampleRate / 50 * SystemAudioBackend::kChannels * 2;

// The default sink's monitor by name: PipeWire's PulseAudio server resolves "@DEFAULT_MONITOR@" to
// the default source, which would record the microphone instead of the computer's sound.
QByteArray outputMonitorName()
{
    const QString sink = pulseServerDefaults().sinkName;
    return sink.isEmpty() ? QByteArrayLiteral("@DEFAULT_MONITOR@")
                          : (sink + QStringLiteral(".monitor")).toUtf8();
}

} // namespace

PulseSystemAudioBackend::~PulseSystemAudioBackend()
{
    stop();
}

void PulseSystemAudioBackend::start(DataCallback onData, StartedCallback onStarted, FailedCallback onFailed)
{
    // Assigning to a std::thread that is still joinable ends the program, so an earlier capture is
    // joined first. The flag is cleared only afterwards, or the old thread could miss its stop.
    stop();
    m_stopRequested = false;
    m_thread = std::thread([this, onData = std::move(onData), onStarted = std::move(onStarted),
                            onFailed = std::move(onFailed)] { run(onData, onStarted, onFailed); });
}

void PulseSystemAudioBackend::stop()
{
    m_stopRequested = true;
    if (m_thread.joinable())
        m_thread.join();
}

void PulseSystemAudioBackend::run(const DataCallback& onData, const StartedCallback& onStarted,
                                  const FailedCallback& onFailed)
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
    // 48000 / 50 * 2 channels * 2 bytes = 3840 bytes, which is 960 frames.
    attributes.fragsize = kFragmentBytes;

    int error = 0;
    const QByteArray monitor = outputMonitorName();
    pa_simple* stream = pa_simple_new(nullptr, "Vorlen", PA_STREAM_RECORD, monitor.constData(),
                                      "System audio", &sampleFormat, nullptr, &attributes, &error);
    if (!stream) {
        StartFailure failure;
        // This error says that the named source does not exist; others, such as a refused
        // connection, leave the flag false.
        failure.noOutputDevice = error == PA_ERR_NOENTITY;
        failure.description = QString::fromUtf8(pa_strerror(error));
        onStarted(failure);
        return;
    }
    onStarted(std::nullopt);

    std::vector<char> buffer(kFragmentBytes);
    while (!m_stopRequested.load()) {
        // Returns only once the whole buffer is filled, so each block has the full fragment size
        // and ends on a frame boundary.
        if (pa_simple_read(stream, buffer.data(), buffer.size(), &error) < 0) {
            // An error after a stop request belongs to that stop and is not reported.
            if (!m_stopRequested.load())
                onFailed(QString::fromUtf8(pa_strerror(error)));
            break;
        }
        onData(buffer.data(), static_cast<std::int64_t>(buffer.size()));
    }
    pa_simple_free(stream);
}

} // namespace vorlen
