#include "vorlen_channels/in_process_messenger.h"

#include <QMetaObject>
#include <atomic>

namespace vorlen {

// Shared with every outstanding reply so that a reply from another thread can tell whether the
// messenger still exists before posting to it.
struct InProcessMessenger::Liveness
{
    std::mutex mutex;
    InProcessMessenger* messenger = nullptr;
};

InProcessMessenger::InProcessMessenger(QObject* parent)
    : QObject(parent), m_liveness(std::make_shared<Liveness>())
{
    m_liveness->messenger = this;
}

InProcessMessenger::~InProcessMessenger()
{
    std::lock_guard lock(m_liveness->mutex);
    m_liveness->messenger = nullptr;
}

void InProcessMessenger::send(const QString& channel, const QByteArray& message, Reply reply)
{
    auto liveness = m_liveness;
    auto answered = std::make_shared<std::atomic_bool>(false);
    // Posts the reply to the messenger's thread; only the first answer counts.
    Reply deliver = [liveness, answered, reply = std::move(reply)](const QByteArray& bytes) {
        if (answered->exchange(true))
            return;
        std::lock_guard lock(liveness->mutex);
        if (!liveness->messenger || !reply)
            return;
        QMetaObject::invokeMethod(
            liveness->messenger, [reply, bytes] { reply(bytes); }, Qt::QueuedConnection);
    };
    QMetaObject::invokeMethod(
        this, [this, channel, message, deliver] { dispatch(channel, message, deliver); },
        Qt::QueuedConnection);
}

void InProcessMessenger::setMessageHandler(const QString& channel, MessageHandler handler)
{
    std::lock_guard lock(m_handlersMutex);
    if (handler)
        m_handlers.insert(channel, std::move(handler));
    else
        m_handlers.remove(channel);
}

void InProcessMessenger::dispatch(const QString& channel, const QByteArray& message, const Reply& deliver)
{
    MessageHandler handler;
    {
        std::lock_guard lock(m_handlersMutex);
        handler = m_handlers.value(channel);
    }
    if (!handler) {
        deliver({});
        return;
    }
    handler(message, deliver);
}

} // namespace vorlen
