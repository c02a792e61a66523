#pragma once

#include <QDBusContext>
#include <QDBusUnixFileDescriptor>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QVariantMap>
#include <memory>

namespace vorlen::test {

// Stand-ins for the desktop's D-Bus services, each behaving as the real one does for what the app
// uses. They live on a thread of their own, so that the app's blocking calls get their answers.

// org.freedesktop.ScreenSaver: cookies per caller, dropped when the caller's bus name vanishes
// (its process ended, however), as the desktops' screen savers do.
class FakeScreenSaver : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    struct Hold
    {
        uint cookie;
        QString application;
        QString reason;
        QString owner;
    };
    QList<Hold> holds() const;
    int unInhibitCalls() const;

public slots:
    uint Inhibit(const QString& application, const QString& reason);
    void UnInhibit(uint cookie);
    void nameOwnerChanged(const QString& name, const QString& oldOwner, const QString& newOwner);

private:
    mutable QMutex m_mutex;
    QList<Hold> m_holds;
    uint m_nextCookie = 7001;
    int m_unInhibitCalls = 0;
};

// org.freedesktop.login1 Manager.Inhibit: a lock lives as long as the descriptor handed out is open
// anywhere; the fake keeps the other end of a pipe to see it close.
class FakeLogin1 : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
public:
    ~FakeLogin1() override;
    struct Inhibitor
    {
        QString what;
        QString who;
        QString why;
        QString mode;
        int readEnd;
    };
    QList<Inhibitor> inhibitors() const;
    // True once every copy of the descriptor of inhibitor `index` is closed.
    bool isReleased(int index) const;

public slots:
    QDBusUnixFileDescriptor Inhibit(const QString& what, const QString& who, const QString& why,
                                    const QString& mode);

private:
    mutable QMutex m_mutex;
    QList<Inhibitor> m_inhibitors;
};

// org.freedesktop.Notifications: records what was posted and can send the signals a user's choice
// makes.
class FakeNotifications : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Posted
    {
        uint id;
        QString appName;
        QString icon;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
    };
    QList<Posted> posted() const;

public slots:
    uint Notify(const QString& appName, uint replacesId, const QString& icon, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap& hints, int timeout);
    QStringList GetCapabilities();

private:
    mutable QMutex m_mutex;
    QList<Posted> m_posted;
    uint m_nextId = 41;
};

// Runs the fakes on one thread with one connection of their own to a bus.
class FakeServiceHost
{
public:
    explicit FakeServiceHost(const QString& busAddress);
    ~FakeServiceHost();

    // Each owns its well-known name and object path on the bus; null when that failed.
    FakeScreenSaver* startScreenSaver();
    FakeLogin1* startLogin1();
    FakeNotifications* startNotifications();

    // logind's Manager.PrepareForSleep: the machine goes to sleep (true) or woke up (false).
    void announceSleep(bool starting);

    // The user chose `actionKey` of notification `id`.
    void invokeAction(uint id, const QString& actionKey);

private:
    bool publish(QObject* object, const QString& service, const QString& path);

    QString m_connectionName;
    QThread m_thread;
    std::vector<std::unique_ptr<QObject>> m_objects;
};

} // namespace vorlen::test
