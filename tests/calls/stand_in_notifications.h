#pragma once

#include <QDBusContext>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QVariantMap>

namespace vorlen::test {

// org.freedesktop.Notifications as a desktop's notification server behaves for what Vorlen uses:
// Notify (with actions), CloseNotification (answered with NotificationClosed, reason 3), and the
// signals a person's choice makes (ActionInvoked, then NotificationClosed with reason 2). It runs
// on a thread and a connection of its own, so the app's calls are answered while the test waits.
class StandInNotifications : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Posted
    {
        uint id;
        QString appName;
        QString summary;
        QString body;
        QStringList actions; // key, label, key, label...
        QVariantMap hints;
        int timeout;
        // When it arrived, on the steady clock, in nanoseconds.
        qint64 arrivedNs;

        QStringList actionKeys() const;
    };

    // Owns the name on the bus at `busAddress`; isRunning() tells whether that worked.
    explicit StandInNotifications(const QString& busAddress);
    ~StandInNotifications() override;

    bool isRunning() const { return m_running; }
    QList<Posted> posted() const;
    // Ids asked to be closed with CloseNotification, in order.
    QList<uint> withdrawn() const;
    // Posted and neither withdrawn nor answered.
    QList<Posted> shown() const;

    // The person chose `actionKey` on notification `id` (the server then closes it).
    void choose(uint id, const QString& actionKey);
    // The person dismissed notification `id`.
    void dismiss(uint id);

public slots:
    uint Notify(const QString& appName, uint replacesId, const QString& icon, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap& hints, int timeout);
    void CloseNotification(uint id);
    QStringList GetCapabilities();
    QString GetServerInformation(QString& vendor, QString& version, QString& specVersion);

private:
    void sendClosed(uint id, uint reason);
    void sendSignal(const QString& name, const QVariantList& arguments);

    QString m_connectionName;
    QThread m_thread;
    bool m_running = false;
    mutable QMutex m_mutex;
    QList<Posted> m_posted;
    QList<uint> m_withdrawn;
    QList<uint> m_gone;
    uint m_nextId = 101;
};

} // namespace vorlen::test
