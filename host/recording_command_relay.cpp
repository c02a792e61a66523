/*
 * Holds recording commands until the app's start is decided, then sends each over a method channel
 * and hands the reply to the caller's callback. Queued commands go back through relay, so early
 * and late ones are sent or refused by the same checks.
 */
#include "host/recording_command_relay.h"

#include "vorlen_channels/method_channel.h"

#include <QCoroTask>
#include <QPointer>
#include <QVariantMap>
#include <exception>

namespace vorlen {

const QString RecordingCommandRelay::kChannelName = QStringLiteral("vorlen/recording_control");

RecordingCommandRelay::RecordingCommandRelay(BinaryMessenger& messenger, QObject* parent)
    : QObject(parent), m_messenger(messenger)
{}

RecordingCommandRelay::~RecordingCommandRelay() = default;

void RecordingCommandRelay::relay(const SingleInstance::Command& command, Done done)
{
    if (!m_appStarted) {
        m_waiting.emplace_back(command, std::move(done));
        return;
    }
    if (!*m_appStarted) {
        done({false, QStringLiteral("Vorlen could not start")});
        return;
    }
    send(command, std::move(done));
}

void RecordingCommandRelay::setAppStarted(bool started)
{
    // Must be set before the loop: while it is empty, relay would only queue the commands again.
    m_appStarted = started;
    std::vector<std::pair<SingleInstance::Command, Done>> waiting;
    waiting.swap(m_waiting);
    for (auto& [command, done] : waiting)
        relay(command, std::move(done));
}

// Command and callback are taken by value, because the coroutine may resume after the references
// relay was given are gone.
QCoro::Task<void> RecordingCommandRelay::send(SingleInstance::Command command, Done done)
{
    const MethodChannel channel(kChannelName, m_messenger);
    QVariantMap arguments;
    if (!command.argument.isEmpty())
        arguments.insert(QStringLiteral("meetingId"), QString::fromUtf8(command.argument));
    // Stands when the call throws or the reply is not a map with an "ok" key, so done still gets
    // an answer.
    SingleInstance::Answer answer{false, QStringLiteral("Vorlen did not take the request")};
    try {
        const QVariant reply = co_await channel.invokeMethod(QString::fromUtf8(command.verb), arguments);
        const QVariantMap map = reply.toMap();
        if (map.contains(QStringLiteral("ok")))
            answer = {map.value(QStringLiteral("ok")).toBool(), map.value(QStringLiteral("text")).toString()};
    } catch (const std::exception&) {
        // The app library did not take it: the default answer says so.
    }
    done(answer);
}

} // namespace vorlen
