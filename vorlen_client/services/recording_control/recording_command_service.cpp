/*
 * Answers the host's recording commands on a method channel. handle() turns away unknown methods
 * at once and starts a coroutine for each known one. answer() waits until the session is restored,
 * passes the command to the RecordingControl and replies with its outcome and text. Commands that
 * arrive early wait at one shared gate, which setSessionRestored() opens.
 */
#include "vorlen_client/services/recording_control/recording_command_service.h"

#include "vorlen_channels/method_call.h"
#include "vorlen_channels/method_channel.h"
#include "vorlen_channels/method_result.h"
#include "vorlen_client/framework/owned_task.h"
#include "vorlen_client/services/recording_control/recording_control.h"

#include <QCoroTask>
#include <QVariantMap>

namespace vorlen {

const QString RecordingCommandService::kChannelName = QStringLiteral("vorlen/recording_control");

RecordingCommandService::RecordingCommandService(ProviderContainer& container, BinaryMessenger& messenger,
                                                 QObject* parent)
    : QObject(parent), m_container(container),
      m_channel(std::make_unique<MethodChannel>(kChannelName, messenger))
{
    m_channel->setMethodCallHandler(
        [this](const MethodCall& call, const MethodResult& result) { handle(call, result); });
}

RecordingCommandService::~RecordingCommandService()
{
    // The handler captures `this`, so it is taken off the channel before the members go.
    m_channel->setMethodCallHandler({});
}

void RecordingCommandService::setSessionRestored()
{
    if (m_sessionRestored)
        return;
    // Remembers the opening for commands that arrive later, which then skip the gate.
    m_sessionRestored = true;
    m_restored.open();
}

void RecordingCommandService::handle(const MethodCall& call, const MethodResult& result)
{
    // answer() relies on this list: whatever is not one of the three recording commands it treats
    // as `open-meeting`.
    static const QStringList known = {QStringLiteral("start-recording"), QStringLiteral("stop-recording"),
                                      QStringLiteral("toggle-recording"), QStringLiteral("open-meeting")};
    if (!known.contains(call.method)) {
        result.notImplemented();
        return;
    }
    const QString meetingId = call.arguments.toMap().value(QStringLiteral("meetingId")).toString();
    // answer() takes its arguments by value, as these references may be gone when it resumes.
    runOwned(this, answer(call.method, meetingId, result));
}

QCoro::Task<void> RecordingCommandService::answer(QString method, QString meetingId, MethodResult result)
{
    // Before the restore the control would judge by a session that is not there yet.
    if (!m_sessionRestored)
        co_await whileAlive(this, gateOpened(m_restored));
    RecordingControl& control = m_container.read(recordingControlProvider);
    ControlResult done;
    if (method == QLatin1String("start-recording"))
        done = co_await whileAlive(this, control.start());
    else if (method == QLatin1String("stop-recording"))
        done = co_await whileAlive(this, control.stop());
    else if (method == QLatin1String("toggle-recording"))
        done = co_await whileAlive(this, control.toggle());
    else
        done = co_await whileAlive(this, control.openMeeting(meetingId));
    // A refused command is also a success on the channel; `ok` tells the two apart.
    result.success(QVariantMap{{QStringLiteral("ok"), done.ok}, {QStringLiteral("text"), done.reason}});
}

} // namespace vorlen
