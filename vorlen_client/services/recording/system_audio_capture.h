#pragma once

#include <QCoro/QCoroFwd>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace vorlen {

class BinaryMessenger;
class MethodChannel;
struct SystemAudioLevel;
struct SystemAudioNotice;

// The app's client of the host's system-audio service ("vorlen/system_audio"). Error replies reach
// the caller as PlatformError with the service's code and message; a host without the service
// makes every call fail with NotImplementedError. Nothing is retried.
//
// With a stream-failure or level handler set, a started capture also listens for the service's
// events ("nextEvent"): a capture that fails while running (sound server gone, disk full) calls the
// stream-failure handler once with the service's message; the file keeps what was written and
// stop() still returns it. The level handler gets the meeting audio's level a few times a second.
class SystemAudioCapture
{
public:
    static const QString kChannelName;

    explicit SystemAudioCapture(BinaryMessenger& messenger);
    ~SystemAudioCapture();

    bool isActive() const { return m_isActive; }

    // Handlers are called on the messenger's (the app's) thread, never after this client is
    // destroyed. Either one, set while a capture runs, starts listening to it.
    void setStreamFailedHandler(std::function<void(const QString& message)> handler);
    void setLevelHandler(std::function<void(const SystemAudioLevel& level)> handler);
    // Another default output followed, the sound server gone and back: told once each.
    void setNoticeHandler(std::function<void(const SystemAudioNotice& notice)> handler);

    // Starts capturing into the WAV file at `path` (absolute).
    QCoro::Task<void> start(QString path);
    // Stops a capture that start() began; the finished file's path, or none when the service named
    // none or nothing was started.
    QCoro::Task<std::optional<QString>> stop();
    // Before the machine sleeps: the running capture's file is flushed to the disk.
    QCoro::Task<void> sync();
    // After it woke up: the running capture makes sure it still records the default output.
    QCoro::Task<void> recheck();
    // Stops a running capture and drops the reply.
    QCoro::Task<void> dispose();

    struct Listeners;

private:
    void listenIfWanted();

    std::unique_ptr<MethodChannel> m_channel;
    // Shared with the event listener, which holds it weakly: it ends with this client.
    std::shared_ptr<Listeners> m_listeners;
    bool m_isActive = false;
};

// Always a new, inactive client on the desktop.
QCoro::Task<std::unique_ptr<SystemAudioCapture>> createSystemAudioCapture(BinaryMessenger& messenger);

} // namespace vorlen
