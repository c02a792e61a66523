/*
 * Talks to the desktop's notification service over D-Bus without blocking. post() sends the call
 * and learns the notification's id only from the reply; that id goes into m_own. The service's
 * signals reach every listener on the bus, so both slots pass on only ids found in m_own, and
 * withdraw() ignores others. An id leaves the list when the service reports the notification
 * closed, also after withdraw().
 */
#include "vorlen_client/services/call_detection/desktop_notifications.h"

#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QPointer>
#include <QVariantMap>

namespace vorlen {

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
const QString kAppId = QStringLiteral("se.vorlen.Vorlen");
// Shown as the sender; the icon and the desktop entry are named by the id.
const QString kAppName = QStringLiteral("Vorlen");

} // namespace

DesktopNotifications::DesktopNotifications(QObject* parent)
    : DesktopNotifications(QDBusConnection::sessionBus(), parent)
{}

DesktopNotifications::DesktopNotifications(const QDBusConnection& bus, QObject* parent)
    : QObject(parent), m_bus(bus)
{
    m_bus.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                  SLOT(onActionInvoked(uint, QString)));
    m_bus.connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                  SLOT(onNotificationClosed(uint, uint)));
}

DesktopNotifications::~DesktopNotifications()
{
    m_bus.disconnect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                     SLOT(onActionInvoked(uint, QString)));
    m_bus.disconnect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                     SLOT(onNotificationClosed(uint, uint)));
}

void DesktopNotifications::post(const QString& summary, const QString& body, const QList<Action>& actions,
                                std::function<void(uint id)> posted)
{
    // The service expects one flat list with key and label in turn: {"yes", "Yes"}, {"no", "No"}
    // is sent as "yes", "Yes", "no", "No".
    QStringList actionList;
    for (const Action& action : actions)
        actionList << action.key << action.label;
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), kAppId);
    // The service's specification types urgency as a byte, and uchar is what Qt sends as one; 1 is
    // normal urgency.
    hints.insert(QStringLiteral("urgency"), QVariant::fromValue(uchar(1)));
    // The uint(0) among the arguments replaces no earlier notification, so each post gets one of
    // its own.
    QDBusMessage notify =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    // Never expires by itself: the caller withdraws it when its time is up. Choosing an action
    // closes it (the server does).
    notify << kAppName << uint(0) << kAppId << summary << body << actionList << hints << int(0);
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(notify), this);
    // With this object as context and the watcher as its child, `posted` is not called once the
    // object is gone.
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, posted = std::move(posted)] {
        watcher->deleteLater();
        const QDBusMessage reply = watcher->reply();
        uint id = 0;
        // An error reply, such as no service running, leaves id at 0: nothing is remembered, but
        // `posted` still hears of it.
        if (reply.type() == QDBusMessage::ReplyMessage && reply.arguments().size() == 1)
            id = reply.arguments().constFirst().toUInt();
        if (id != 0)
            m_own.append(id);
        if (posted)
            posted(id);
    });
}

void DesktopNotifications::withdraw(uint id)
{
    if (id == 0 || !m_own.contains(id))
        return;
    QDBusMessage close =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("CloseNotification"));
    close << id;
    m_bus.asyncCall(close);
}

void DesktopNotifications::onActionInvoked(uint id, const QString& actionKey)
{
    if (m_own.contains(id))
        emit actionInvoked(id, actionKey);
}

void DesktopNotifications::onNotificationClosed(uint id, uint)
{
    // removeOne also tells whether the id was ours, so a repeated signal for it emits nothing.
    if (m_own.removeOne(id))
        emit closed(id);
}

} // namespace vorlen
