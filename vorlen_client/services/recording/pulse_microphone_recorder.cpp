/*
 * Captures from the sound server through a PulseCaptureStream and moves what its callbacks bring
 * over to the recorder's own thread before a signal is emitted. PCM passes through an inbox
 * guarded by a mutex: the data callback appends to it and queues one drain(), which takes the
 * whole buffer, updates the peak and emits chunkReceived(). Other stream events are queued as
 * calls that emit the matching signal. startStream() blocks until the stream reports how its start
 * went or a limit passes. Whether drained audio is passed on or dropped depends on m_recording and
 * m_paused, so the order in which stop() and resume() drain and change these flags matters.
 */
#include "vorlen_client/services/recording/pulse_microphone_recorder.h"

#include "vorlen_client/l10n/vorlen_l10n.h"
#include "vorlen_client/services/recording/capture_config.h"
#include "vorlen_pulse/pulse_capture_stream.h"
#include "vorlen_pulse/pulse_input_devices.h"

#include <QPointer>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <optional>
#include <stdexcept>

namespace vorlen {

namespace {

// The last level is repeated for this long when no PCM arrives. With 100 ms buffers and a reading
// every 50 ms, about every second reading finds nothing new and would otherwise flicker to
// silence.
constexpr qint64 kHoldLevelMs = 500;
constexpr auto kStartLimit = std::chrono::seconds(5);

} // namespace

// The callbacks hold this only through a weak_ptr, so a block that comes in after the recorder let
// go of it finds no inbox and is dropped.
struct PulseMicrophoneRecorder::Inbox
{
    std::mutex mutex;
    QByteArray pcm;
    // True from queuing a drain() until one empties the inbox, which keeps a busy recorder thread
    // from piling up an event per block.
    bool drainPosted = false;
};

PulseMicrophoneRecorder::PulseMicrophoneRecorder(QObject* parent, std::chrono::milliseconds bufferTime)
    : MicrophoneRecorder(parent), m_bufferTime(bufferTime),
      m_stream(std::make_unique<PulseCaptureStream>(
          PulseCaptureStream::Format{CaptureConfig::kSampleRate, CaptureConfig::kChannels, bufferTime})),
      m_inbox(std::make_shared<Inbox>())
{
    connect(&m_amplitudeTimer, &QTimer::timeout, this, &PulseMicrophoneRecorder::emitAmplitude);
}

PulseMicrophoneRecorder::~PulseMicrophoneRecorder()
{
    // In a destructor the virtual call resolves to this class, so a running stream is still ended,
    // drained and announced while the members exist.
    stop();
}

void PulseMicrophoneRecorder::startStream(const CaptureConfig& config)
{
    // A running stream ends before the new device is looked up, so a start that fails leaves
    // nothing recording.
    stop();
    PulseCaptureStream::Target target;
    target.outputMonitor = false;
    if (config.device) {
        bool listed = false;
        // A chosen device has to be listed at this moment; otherwise the start fails with the
        // device's label before the stream is touched.
        for (const PulseInputDevice& device : pulseInputDevices())
            listed = listed || device.name == config.device->id;
        if (!listed)
            throw std::runtime_error(l10n().microphoneNotAvailable(config.device->label).toStdString());
        target.source = config.device->id.toUtf8();
    }

    struct Outcome
    {
        std::mutex mutex;
        std::condition_variable reported;
        bool done = false;
        std::optional<PulseCaptureStream::StartFailure> failure;
    };
    // Shared with the callback, because startStream() may time out and throw while a late report
    // still writes to it.
    auto outcome = std::make_shared<Outcome>();
    QPointer<PulseMicrophoneRecorder> self(this);
    const std::weak_ptr<Inbox> inbox = m_inbox;
    // Hands a signal over to this object's thread; nothing arrives once the object is gone.
    auto post = [self](auto&& call) {
        QMetaObject::invokeMethod(
            self.data(),
            [self, call = std::forward<decltype(call)>(call)] {
                if (self)
                    call(*self);
            },
            Qt::QueuedConnection);
    };
    PulseCaptureStream::Callbacks callbacks;
    callbacks.onStarted = [outcome](const std::optional<PulseCaptureStream::StartFailure>& failure) {
        std::lock_guard lock(outcome->mutex);
        outcome->done = true;
        outcome->failure = failure;
        outcome->reported.notify_all();
    };
    callbacks.onData = [inbox, self](const char* data, std::int64_t size) {
        const auto box = inbox.lock();
        if (!box)
            return;
        std::lock_guard lock(box->mutex);
        // The bytes are copied here, so the inbox does not depend on the server's buffer after the
        // callback.
        box->pcm.append(data, qsizetype(size));
        // A drain() already queued takes this block too: three blocks that arrive before it runs
        // come out as one chunk.
        if (box->drainPosted)
            return;
        box->drainPosted = true;
        QMetaObject::invokeMethod(
            self.data(),
            [self] {
                if (self)
                    self->drain();
            },
            Qt::QueuedConnection);
    };
    callbacks.onFailed = [post](const QString& message) {
        post([message](PulseMicrophoneRecorder& recorder) { emit recorder.streamFailed(message); });
    };
    callbacks.onSwitched = [post](const QString& device) {
        post([device](PulseMicrophoneRecorder& recorder) { emit recorder.inputSwitched(device); });
    };
    callbacks.onNoInput = [post] {
        post([](PulseMicrophoneRecorder& recorder) { emit recorder.inputLost(); });
    };
    callbacks.onResumed = [post](std::int64_t gapMs, bool serverRestarted) {
        post([gapMs, serverRestarted](PulseMicrophoneRecorder& recorder) {
            emit recorder.streamResumed(gapMs, serverRestarted);
        });
    };
    m_stream->start(target, std::move(callbacks));

    std::unique_lock lock(outcome->mutex);
    // The predicate covers a report that came before the wait began as well as spurious wake-ups.
    // This thread is blocked meanwhile, so a drain() queued by early audio runs only after
    // startStream() is done and m_recording is set.
    const bool reported = outcome->reported.wait_for(lock, kStartLimit, [&] { return outcome->done; });
    const std::optional<PulseCaptureStream::StartFailure> failure = outcome->failure;
    lock.unlock();
    if (!reported || failure) {
        // m_recording is still false, so this class's own stop() would do nothing; the stream is
        // stopped directly, and no stopped() is emitted for a start that failed.
        m_stream->stop();
        if (!reported)
            throw std::runtime_error(l10n().microphoneNotOpened().toStdString());
        // No server to reach lists no input either: to the person, there is no microphone.
        if (failure->noDevice || pulseInputDevices().isEmpty())
            throw std::runtime_error(l10n().noMicrophone().toStdString());
        throw std::runtime_error(l10n().audioSystemFailed().toStdString());
    }
    m_recording = true;
    m_paused = false;
    m_sinceData.start();
}

void PulseMicrophoneRecorder::stop()
{
    if (!m_recording)
        return;
    // Joined first: every block the server delivered is in the inbox, and is handed over now.
    m_stream->stop();
    // Must come before m_recording is cleared, or drain() would drop the last blocks. A drain()
    // still queued then finds the inbox empty and does nothing.
    drain();
    m_recording = false;
    m_paused = false;
    emit stopped();
}

void PulseMicrophoneRecorder::pause()
{
    // The stream itself keeps running; drain() throws away what it delivers while the flag is set.
    if (m_recording)
        m_paused = true;
}

void PulseMicrophoneRecorder::resume()
{
    if (!m_recording)
        return;
    // Has to run while m_paused is still set, since that is what makes drain() discard the buffer.
    drain(); // what arrived while paused stays out
    m_paused = false;
    m_sinceData.restart();
}

bool PulseMicrophoneRecorder::isRecording() const
{
    return m_recording;
}

void PulseMicrophoneRecorder::recheck()
{
    if (m_recording)
        m_stream->recheck();
}

QList<AudioInputDevice> PulseMicrophoneRecorder::listInputDevices()
{
    QList<AudioInputDevice> devices;
    // The server's name for the source serves as the id, which startStream() looks up again and
    // passes on as the target.
    for (const PulseInputDevice& device : pulseInputDevices())
        devices.append({device.name, device.description});
    return devices;
}

void PulseMicrophoneRecorder::startAmplitude(std::chrono::milliseconds interval)
{
    // Forgets a peak gathered while nobody was reading, so the first level covers only audio from
    // here on.
    m_peak = -1;
    m_amplitudeTimer.start(interval);
}

void PulseMicrophoneRecorder::stopAmplitude()
{
    m_amplitudeTimer.stop();
}

void PulseMicrophoneRecorder::drain()
{
    QByteArray pcm;
    {
        // Swapping keeps the lock short, so the capture thread does not wait for the peak loop
        // below. The flag is cleared under the same lock: a block appended afterwards sees false
        // and queues a new drain().
        std::lock_guard lock(m_inbox->mutex);
        pcm.swap(m_inbox->pcm);
        m_inbox->drainPosted = false;
    }
    if (pcm.isEmpty() || m_paused || !m_recording)
        return;
    m_sinceData.restart();
    const qsizetype samples = pcm.size() / 2;
    const char* bytes = pcm.constData();
    // Turns the "nothing arrived" mark into 0, so delivered silence still counts as data; later
    // drains before the next reading raise the same peak.
    int peak = m_peak < 0 ? 0 : m_peak;
    for (qsizetype i = 0; i < samples; ++i) {
        qint16 sample;
        std::memcpy(&sample, bytes + 2 * i, 2);
        // An int, because -32768 gives 32768, which a qint16 cannot hold.
        const int magnitude = sample < 0 ? -int(sample) : int(sample);
        if (magnitude > peak)
            peak = magnitude;
    }
    m_peak = peak;
    emit chunkReceived(pcm);
}

void PulseMicrophoneRecorder::emitAmplitude()
{
    if (m_peak >= 0) {
        // A peak of 16384 gives 20 * log10(0.5), about -6 dBFS. The cap at 1.0 keeps 32768 from
        // reading above 0, and a peak of 0 is handled apart because its logarithm is minus
        // infinity.
        m_lastDbfs =
            m_peak > 0 ? std::max(-160.0, 20.0 * std::log10(std::min(1.0, m_peak / 32767.0))) : -160.0;
    } else if (!m_recording || m_paused || m_sinceData.elapsed() > kHoldLevelMs) {
        // Chunks can arrive further apart than a reading; only a real gap reads as silence.
        m_lastDbfs = -160.0;
    }
    m_peak = -1;
    emit amplitudeRead(m_lastDbfs);
}

} // namespace vorlen
