#pragma once

#include <QByteArray>
#include <QObject>

namespace vorlen {

// The waiting side of one method call: the messenger's reply arrives as a signal, so a caller's
// coroutine can await it and a caller that went away simply never hears it.
class PendingReply : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    void deliver(const QByteArray& reply) { emit arrived(reply); }

signals:
    void arrived(const QByteArray& reply);
};

} // namespace vorlen
