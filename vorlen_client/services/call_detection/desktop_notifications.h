#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

namespace vorlen {

// Notifications with actions through the desktop's notification service
// (org.freedesktop.Notifications): post, withdraw, and hear which action was chosen and when a
// notification closed. Only this object's own notifications are reported.
class DesktopNotifications : public QObject
{
    Q_OBJECT
public:
    struct Action
    {
        QString key;
        QString label;
    };

    // On the session bus, or on the given one (tests use a private bus).
    explicit DesktopNotifications(QObject* parent = nullptr);
    DesktopNotifications(const QDBusConnection& bus, QObject* parent);
    ~DesktopNotifications() override;

    // Posts without waiting; `posted` gets the service's id, or 0 when no service answered.
    // The notification stays until chosen, closed or withdrawn.
    void post(const QString& summary, const QString& body, const QList<Action>& actions,
              std::function<void(uint id)> posted);
    void withdraw(uint id);

signals:
    void actionInvoked(uint id, const QString& actionKey);
    // Closed by the user, expired or withdrawn.
    void closed(uint id);

private slots:
    void onActionInvoked(uint id, const QString& actionKey);
    void onNotificationClosed(uint id, uint reason);

private:
    QDBusConnection m_bus;
    QList<uint> m_own;
};

} // namespace vorlen
