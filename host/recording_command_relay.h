#pragma once

#include "host/single_instance.h"

#include <QCoro/QCoroFwd>
#include <QObject>
#include <functional>
#include <optional>
#include <vector>

namespace vorlen {

class BinaryMessenger;

// Hands recording commands of later starts (and of this start's own command line) to the app
// library on "vorlen/recording_control", which answers each once it is done:
//
//   "start-recording" | "stop-recording" | "toggle-recording" -> {"ok": bool, "text": string}
//   "open-meeting" {"meetingId": string}                      -> {"ok": bool, "text": string}
//
// Commands that come before the app library has started wait for it.
class RecordingCommandRelay : public QObject
{
public:
    static const QString kChannelName;
    using Done = std::function<void(const SingleInstance::Answer& answer)>;

    // The messenger must outlive the relay.
    explicit RecordingCommandRelay(BinaryMessenger& messenger, QObject* parent = nullptr);
    ~RecordingCommandRelay() override;

    void relay(const SingleInstance::Command& command, Done done);
    // The app library started (or could not): waiting commands go now (or fail).
    void setAppStarted(bool started);

private:
    QCoro::Task<void> send(SingleInstance::Command command, Done done);

    BinaryMessenger& m_messenger;
    std::optional<bool> m_appStarted;
    std::vector<std::pair<SingleInstance::Command, Done>> m_waiting;
};

} // namespace vorlen
