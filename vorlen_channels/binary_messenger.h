#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

namespace vorlen {

// Carries encoded messages between the app library and the host's services by channel name.
//
// A reply callback must be called exactly once; an empty reply means "not implemented". Callers
// get their reply on the thread the messenger belongs to (the app thread), never synchronously
// inside send().
class BinaryMessenger
{
public:
    using Reply = std::function<void(const QByteArray& reply)>;
    // A handler may keep `reply` and call it later, from any thread.
    using MessageHandler = std::function<void(const QByteArray& message, Reply reply)>;

    virtual ~BinaryMessenger() = default;

    virtual void send(const QString& channel, const QByteArray& message, Reply reply) = 0;
    // Replaces the channel's handler; an empty handler removes it.
    virtual void setMessageHandler(const QString& channel, MessageHandler handler) = 0;
};

} // namespace vorlen
