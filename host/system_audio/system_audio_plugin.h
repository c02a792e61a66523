#pragma once

#include <QString>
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
//           ("capture_error", ...)
//   "stop"                   -> the finished file's path, or no value when no file was open
//   anything else            -> not implemented
//
// Replies to "start" come from the capture thread; the messenger hands them to the caller's thread.
class SystemAudioPlugin
{
public:
    using BackendFactory = std::function<std::unique_ptr<SystemAudioBackend>()>;

    static const QString kChannelName;

    // Registers the service on the messenger; the default backend is PulseAudio's.
    explicit SystemAudioPlugin(BinaryMessenger& messenger, BackendFactory backendFactory = {});
    // Unregisters, stops a running capture and finishes its file.
    ~SystemAudioPlugin();
    SystemAudioPlugin(const SystemAudioPlugin&) = delete;
    SystemAudioPlugin& operator=(const SystemAudioPlugin&) = delete;

private:
    struct State;

    void handle(const MethodCall& call, const MethodResult& result);
    void startCapture(const QString& path, const MethodResult& result);
    void stopCapture(const MethodResult& result);

    std::unique_ptr<MethodChannel> m_channel;
    BackendFactory m_backendFactory;
    std::shared_ptr<State> m_state;
};

} // namespace vorlen
