/*
 * Plays the desktop's status notifier watcher on a given bus and records the items that register
 * with it. The watcher object lives in the host's own thread, so it can answer while the thread
 * that made the host is blocked. Registrations are written there and may be read from another
 * thread, hence the mutex around both.
 */
#include "fake_status_notifier_watcher.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QMutexLocker>
#include <QUuid>

namespace vorlen::test {

QStringList FakeStatusNotifierWatcher::registeredItems() const
{
    QMutexLocker lock(&m_mutex);
    return m_items;
}

QString FakeStatusNotifierWatcher::firstItemService() const
{
    QMutexLocker lock(&m_mutex);
    return m_firstService;
}

void FakeStatusNotifierWatcher::RegisterStatusNotifierItem(const QString& service)
{
    // An item may name itself by object path only: then its sender is the service.
    const QString sender = calledFromDBus() ? message().service() : QString();
    // For example, /Item sent by :1.7 gives the service :1.7, while a bus name is taken as it
    // stands.
    const QString named = service.startsWith(QLatin1Char('/')) ? sender : service;
    {
        QMutexLocker lock(&m_mutex);
        m_items.append(sender + QLatin1Char(' ') + service);
        if (m_firstService.isEmpty())
            m_firstService = named;
    }
}

void FakeStatusNotifierWatcher::RegisterStatusNotifierHost(const QString&) {}

// Qt keeps connections by name for the whole process, so the random part stops two hosts from
// sharing one.
StatusNotifierWatcherHost::StatusNotifierWatcherHost(const QString& busAddress)
    : m_connectionName(QStringLiteral("fake-watcher-") + QUuid::createUuid().toString(QUuid::WithoutBraces)),
      m_watcher(std::make_unique<FakeStatusNotifierWatcher>())
{
    QDBusConnection bus = QDBusConnection::connectToBus(busAddress, m_connectionName);
    m_published = bus.isConnected() &&
                  bus.registerObject(QStringLiteral("/StatusNotifierWatcher"), m_watcher.get(),
                                     QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties);
    m_thread.start();
    m_watcher->moveToThread(&m_thread);
    // The name is claimed last, with the object registered and its thread started, so a client
    // that sees the name appear finds the object there. A failed step leaves m_published false.
    m_published = m_published && bus.registerService(QStringLiteral("org.kde.StatusNotifierWatcher"));
}

StatusNotifierWatcherHost::~StatusNotifierWatcherHost()
{
    // Disconnecting first stops further calls from coming in; wait() is needed because a running
    // QThread must not be destroyed.
    QDBusConnection::disconnectFromBus(m_connectionName);
    m_thread.quit();
    m_thread.wait();
}

} // namespace vorlen::test
