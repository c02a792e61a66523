#pragma once

#include <QDBusContext>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThread>
#include <memory>

namespace vorlen::test {

// org.kde.StatusNotifierWatcher as a desktop's tray host runs it, as far as an item needs it: items
// register with their bus name, and a host is said to be there. Registered items are recorded as "<sender>
// <argument>".
class FakeStatusNotifierWatcher : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ registeredItems)
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ isHostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
public:
    QStringList registeredItems() const;
    bool isHostRegistered() const { return true; }
    int protocolVersion() const { return 0; }
    // The bus name of the first item registered; empty before.
    QString firstItemService() const;

public slots:
    void RegisterStatusNotifierItem(const QString& service);
    void RegisterStatusNotifierHost(const QString& service);

private:
    mutable QMutex m_mutex;
    QStringList m_items;
    QString m_firstService;
};

// The watcher on a thread of its own, with its own connection to the bus, so that the app's
// blocking calls get their answers.
class StatusNotifierWatcherHost
{
public:
    explicit StatusNotifierWatcherHost(const QString& busAddress);
    ~StatusNotifierWatcherHost();

    // Null when the name could not be taken.
    FakeStatusNotifierWatcher* watcher() const { return m_published ? m_watcher.get() : nullptr; }

private:
    QString m_connectionName;
    QThread m_thread;
    std::unique_ptr<FakeStatusNotifierWatcher> m_watcher;
    bool m_published = false;
};

} // namespace vorlen::test
