/*
 * Plays the desktop notification service on a given bus, and lets a test read what was sent and
 * answer as the user would. Its slots run on a thread of its own, so calls are served even while
 * the test thread blocks. Both threads share the lists of posted, withdrawn and gone
 * notifications, guarded by one mutex. A notification counts as shown from Notify until it is
 * first closed, by either side.
 */
#include "stand_in_notifications.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QMutexLocker>
#include <QUuid>
#include <chrono>

namespace vorlen::test {

namespace {

const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");

} // namespace

QStringList StandInNotifications::Posted::actionKeys() const
{
    QStringList keys;
    // Takes every second entry, the keys; a last key without a label is left out.
    for (qsizetype i = 0; i + 1 < actions.size(); i += 2)
        keys.append(actions.at(i));
    return keys;
}

StandInNotifications::StandInNotifications(const QString& busAddress)
    : m_connectionName(QStringLiteral("stand-in-notifications-") +
                       QUuid::createUuid().toString(QUuid::WithoutBraces))
{
    QDBusConnection bus = QDBusConnection::connectToBus(busAddress, m_connectionName);
    m_thread.start();
    // Moved before the object is registered, so the first call already arrives on the new thread.
    moveToThread(&m_thread);
    m_running = bus.isConnected() && bus.registerObject(kPath, this, QDBusConnection::ExportAllSlots) &&
                bus.registerService(QStringLiteral("org.freedesktop.Notifications"));
}

StandInNotifications::~StandInNotifications()
{
    QDBusConnection::disconnectFromBus(m_connectionName);
    m_thread.quit();
    m_thread.wait();
}

QList<StandInNotifications::Posted> StandInNotifications::posted() const
{
    QMutexLocker lock(&m_mutex);
    return m_posted;
}

QList<uint> StandInNotifications::withdrawn() const
{
    QMutexLocker lock(&m_mutex);
    return m_withdrawn;
}

QList<StandInNotifications::Posted> StandInNotifications::shown() const
{
    QMutexLocker lock(&m_mutex);
    QList<Posted> shown;
    for (const Posted& posted : m_posted) {
        if (!m_gone.contains(posted.id))
            shown.append(posted);
    }
    return shown;
}

uint StandInNotifications::Notify(const QString& appName, uint, const QString&, const QString& summary,
                                  const QString& body, const QStringList& actions, const QVariantMap& hints,
                                  int timeout)
{
    const qint64 arrived = std::chrono::duration_cast<std::chrono::nanoseconds>(
                               std::chrono::steady_clock::now().time_since_epoch())
                               .count();
    uint id = 0;
    {
        // Held just to take the number, not while the reply is sent.
        QMutexLocker lock(&m_mutex);
        id = m_nextId++;
    }
    // Answered before it is shown: whatever the test does once it sees it (choosing an action
    // sends a signal from this connection) then reaches the app after the id.
    setDelayedReply(true);
    connection().send(message().createReply(QVariant::fromValue(id)));
    QMutexLocker lock(&m_mutex);
    m_posted.append({id, appName, summary, body, actions, hints, timeout, arrived});
    // The reply has already gone out, so with the delayed reply set this value is not sent again.
    return id;
}

void StandInNotifications::CloseNotification(uint id)
{
    {
        QMutexLocker lock(&m_mutex);
        m_withdrawn.append(id);
    }
    // Reason 3 stands for a CloseNotification call, 2 below for the user.
    sendClosed(id, 3);
}

QStringList StandInNotifications::GetCapabilities()
{
    return {QStringLiteral("actions"), QStringLiteral("body"), QStringLiteral("persistence")};
}

QString StandInNotifications::GetServerInformation(QString& vendor, QString& version, QString& specVersion)
{
    vendor = QStringLiteral("Vorlen tests");
    version = QStringLiteral("1");
    specVersion = QStringLiteral("1.2");
    return QStringLiteral("stand-in");
}

void StandInNotifications::choose(uint id, const QString& actionKey)
{
    // Sent before the close, since a client may forget the id once it hears that the notification
    // is closed.
    sendSignal(QStringLiteral("ActionInvoked"), {id, actionKey});
    sendClosed(id, 2);
}

void StandInNotifications::dismiss(uint id)
{
    sendClosed(id, 2);
}

void StandInNotifications::sendClosed(uint id, uint reason)
{
    {
        QMutexLocker lock(&m_mutex);
        // The first close wins: an id that was chosen and is then withdrawn gets one
        // NotificationClosed signal.
        if (m_gone.contains(id))
            return;
        m_gone.append(id);
    }
    sendSignal(QStringLiteral("NotificationClosed"), {id, reason});
}

void StandInNotifications::sendSignal(const QString& name, const QVariantList& arguments)
{
    QDBusMessage signal = QDBusMessage::createSignal(kPath, kInterface, name);
    signal.setArguments(arguments);
    // Looked up by name because this also runs on the test thread, outside any bus call, where
    // connection() has nothing to return.
    QDBusConnection(m_connectionName).send(signal);
}

} // namespace vorlen::test
