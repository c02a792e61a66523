#pragma once

#include "vorlen_client/framework/signal_gate.h"

#include <QCoro/QCoroFwd>
#include <QObject>
#include <QString>
#include <memory>

namespace vorlen {

class BinaryMessenger;
class MethodChannel;
class MethodResult;
class ProviderContainer;
struct MethodCall;

// The app's end of "vorlen/recording_control", on which the host hands over the commands of the
// command line ("vorlen --start-recording" and the like, from a terminal or a keyboard shortcut):
//
//   "start-recording" | "stop-recording" | "toggle-recording" -> {"ok": bool, "text": string}
//   "open-meeting" {"meetingId": string}                      -> {"ok": bool, "text": string}
//   anything else                                             -> not implemented
//
// Each is done through the RecordingControl once the stored session has been restored, and
// answered with what happened or why not.
class RecordingCommandService : public QObject
{
public:
    static const QString kChannelName;

    RecordingCommandService(ProviderContainer& container, BinaryMessenger& messenger,
                            QObject* parent = nullptr);
    ~RecordingCommandService() override;

    // The session is restored (or there was none): commands that waited for it go now.
    void setSessionRestored();

private:
    void handle(const MethodCall& call, const MethodResult& result);
    QCoro::Task<void> answer(QString method, QString meetingId, MethodResult result);

    ProviderContainer& m_container;
    std::unique_ptr<MethodChannel> m_channel;
    SignalGate m_restored;
    bool m_sessionRestored = false;
};

} // namespace vorlen
