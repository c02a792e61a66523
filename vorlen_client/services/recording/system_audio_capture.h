#pragma once

#include <QCoro/QCoroFwd>
#include <QString>
#include <memory>
#include <optional>

namespace vorlen {

class BinaryMessenger;
class MethodChannel;

// The app's client of the host's system-audio service ("vorlen/system_audio"). Error replies reach
// the caller as PlatformError with the service's code and message; a host without the service
// makes every call fail with NotImplementedError. Nothing is retried.
class SystemAudioCapture
{
public:
    static const QString kChannelName;

    explicit SystemAudioCapture(BinaryMessenger& messenger);
    ~SystemAudioCapture();

    bool isActive() const { return m_isActive; }

    // Starts capturing into the WAV file at `path` (absolute).
    QCoro::Task<void> start(QString path);
    // Stops a capture that start() began; the finished file's path, or none when the service named
    // none or nothing was started.
    QCoro::Task<std::optional<QString>> stop();
    // Stops a running capture and drops the reply.
    QCoro::Task<void> dispose();

private:
    std::unique_ptr<MethodChannel> m_channel;
    bool m_isActive = false;
};

// Always a new, inactive client on the desktop.
QCoro::Task<std::unique_ptr<SystemAudioCapture>> createSystemAudioCapture(BinaryMessenger& messenger);

} // namespace vorlen
