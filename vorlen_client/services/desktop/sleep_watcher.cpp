/*
 * Listens for logind's sleep signal and passes it on as one of two Qt signals, depending on its
 * flag. The bus is chosen once, at construction.
 */
#include "vorlen_client/services/desktop/sleep_watcher.h"

#include <QDBusConnection>

namespace vorlen {

QDBusConnection SleepWatcher::logindBus()
{
    const QString address = qEnvironmentVariable("VORLEN_LOGIND_BUS_ADDRESS");
    if (address.isEmpty())
        return QDBusConnection::systemBus();
    // Named after the address: a connection of the same name to another bus would be reused.
    return QDBusConnection::connectToBus(address, QStringLiteral("vorlen-logind ") + address);
}

SleepWatcher::SleepWatcher(QObject* parent) : SleepWatcher(logindBus(), parent) {}

SleepWatcher::SleepWatcher(const QDBusConnection& bus, QObject* parent) : QObject(parent)
{
    // Without a connection m_watching stays false and neither signal is emitted.
    if (!bus.isConnected())
        return;
    // Connecting needs a non-const object; the copy refers to the same underlying connection.
    QDBusConnection connection = bus;
    m_watching = connection.connect(QStringLiteral("org.freedesktop.login1"),
                                    QStringLiteral("/org/freedesktop/login1"),
                                    QStringLiteral("org.freedesktop.login1.Manager"),
                                    QStringLiteral("PrepareForSleep"), this, SLOT(onPrepareForSleep(bool)));
}

void SleepWatcher::onPrepareForSleep(bool starting)
{
    if (starting)
        emit aboutToSleep();
    else
        emit wokeUp();
}

} // namespace vorlen
