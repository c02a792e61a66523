#pragma once

#include <QString>
#include <chrono>
#include <functional>
#include <memory>

namespace vorlen {

class BinaryMessenger;
class MethodChannel;
class MethodResult;
class SystemAudioBackend;
struct MethodCall;

// The host's service on "vorlen/system_audio": records what the computer plays into a 48 kHz
// stereo 16-bit WAV file named by the caller.
//
//   "start" {"path": string} -> no value once the capture runs; errors ("invalid_args",
//           "Missing path"), ("file_error", ...), ("no_display", "no output device to capture"),
//           ("capture_error", ...). The file is created new and private (0600, never through a
//           link); an existing file is kept and the take goes to the next per-take name
//           "<stem>-<n><ext>" (n = 2, 3, ...).
//   "stop"                   -> the finished file's path (the per-take name when one was chosen),
//           or no value when no file was open
//   "nextEvent"              -> the next event of the running capture; answered when it happens:
//           {"event": "level", "peak": double, "silentMs": int} for every 100 ms of captured
//           audio: "peak" is the highest magnitude of those 100 ms, 0..1 of full scale, and
//           "silentMs" the length of the digital silence (every sample exactly zero) the capture
//           has ended on so far, counted in captured audio, not wall time (0 after any sound).
//           Levels coalesce: a level not yet fetched is replaced by the next one.
//           {"event": "streamFailed", "message": string} when the capture failed (sound server
//           gone, disk full or too slow): the file keeps what was written, with a matching
//           header, and "stop" still names it. A failure is never dropped or replaced by a level;
//           it is answered before a level that waits, and no level follows it.
//           {"event": "switched", "output": string} when the default output changed and the
//           capture now records the new one (its description), into the same file.
//           {"event": "interrupted"} when the sound server went away or dropped the stream, and
//           {"event": "resumed", "gapMs": int} once audio flows again: the gap (wall time) is not
//           in the file. These are never coalesced: each is answered in order, before a level.
//           No value once the capture is stopped, or at once when none runs. A newer "nextEvent"
//           answers an older waiting one with no value.
//   "sync"                   -> no value; the running capture's file is flushed to the disk now
//           (the machine is about to sleep)
//   "recheck"                -> no value; the running capture makes sure it still records the
//           default output (after the machine woke up), reopening what the sound server dropped
//   anything else            -> not implemented
//
// The capture thread only hands blocks over; a writer thread of its own writes them, brings the
// header up to date every `headerRefresh` (0.1 s) and flushes the file to the disk every 2 s. Replies to
// "start" and events come from those threads; the messenger hands them to the caller's thread. "stop" waits
// at most `stopLimit` for the capture thread and as long again for the file to be finished; a thread stuck in
// a read is left to end on its own and nothing it delivers later reaches the file.
class SystemAudioPlugin
{
public:
    using BackendFactory = std::function<std::unique_ptr<SystemAudioBackend>()>;

    static const QString kChannelName;
    static constexpr std::chrono::milliseconds kStopLimit{3000};
    // What a killed program may lose beyond the capture's own latency: the header is one small write.
    static constexpr std::chrono::milliseconds kHeaderRefresh{100};

    // Registers the service on the messenger; the default backend is PulseAudio's.
    explicit SystemAudioPlugin(BinaryMessenger& messenger, BackendFactory backendFactory = {},
                               std::chrono::milliseconds stopLimit = kStopLimit,
                               std::chrono::milliseconds headerRefresh = kHeaderRefresh,
                               std::chrono::milliseconds syncInterval = std::chrono::seconds(2));
    // Unregisters, stops a running capture and finishes its file.
    ~SystemAudioPlugin();
    SystemAudioPlugin(const SystemAudioPlugin&) = delete;
    SystemAudioPlugin& operator=(const SystemAudioPlugin&) = delete;

private:
    struct State;
    struct Sink;

    void handle(const MethodCall& call, const MethodResult& result);
    void startCapture(const QString& path, const MethodResult& result);
    void stopCapture(const MethodResult& result);
    void nextEvent(const MethodResult& result);

    std::unique_ptr<MethodChannel> m_channel;
    BackendFactory m_backendFactory;
    std::chrono::milliseconds m_stopLimit;
    std::chrono::milliseconds m_headerRefresh;
    std::chrono::milliseconds m_syncInterval;
    std::shared_ptr<State> m_state;
};

} // namespace vorlen
