#pragma once

#include "vorlen_channels/binary_messenger.h"

#include <QHash>
#include <QObject>
#include <memory>
#include <mutex>

namespace vorlen {

// The messenger of one process in which the host and the app library both live. It belongs to the
// thread that creates it (the app thread): handlers are called there, on a later event-loop turn,
// and replies given from any thread are delivered there. Replies that arrive after the messenger
// is destroyed are dropped.
class InProcessMessenger : public QObject, public BinaryMessenger
{
    Q_OBJECT
public:
    explicit InProcessMessenger(QObject* parent = nullptr);
    ~InProcessMessenger() override;

    void send(const QString& channel, const QByteArray& message, Reply reply) override;
    void setMessageHandler(const QString& channel, MessageHandler handler) override;

private:
    struct Liveness;

    void dispatch(const QString& channel, const QByteArray& message, const Reply& deliver);

    std::mutex m_handlersMutex;
    QHash<QString, MessageHandler> m_handlers;
    std::shared_ptr<Liveness> m_liveness;
};

} // namespace vorlen
