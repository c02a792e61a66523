/*
 * Plays the global shortcuts portal on a bus: it takes raw messages as a virtual object, answers
 * session and binding requests, and records them for the test. A request is answered in two steps,
 * a reply with a request handle and then a Response signal on that handle, with a result code the
 * test can set beforehand. The host owns the portal, its connection and the thread it lives on,
 * and can also send the signal of a pressed shortcut. Records and answer codes are shared between
 * threads under one mutex, which is released before anything is sent.
 */
#include "fake_global_shortcuts_portal.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QMutexLocker>
#include <QUuid>

namespace vorlen::test {

namespace {

const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kShortcuts = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");

// One element of the shortcut list, on the wire a structure of a string and a variant map,
// (sa{sv}).
struct BoundShortcut
{
    QString id;
    QVariantMap options;
};

// Fields must be written in the same order as the operator below reads them, since the order
// defines the D-Bus signature.
QDBusArgument& operator<<(QDBusArgument& argument, const BoundShortcut& shortcut)
{
    argument.beginStructure();
    argument << shortcut.id << shortcut.options;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, BoundShortcut& shortcut)
{
    argument.beginStructure();
    argument >> shortcut.id >> shortcut.options;
    argument.endStructure();
    return argument;
}

} // namespace

} // namespace vorlen::test

// The macro specialises a Qt template and has to stand at global scope, hence the namespace closed
// above and reopened below.
Q_DECLARE_METATYPE(vorlen::test::BoundShortcut)

namespace vorlen::test {

FakeGlobalShortcutsPortal::FakeGlobalShortcutsPortal()
{
    // Both the element and the list need registering before a list can be sent inside a variant,
    // as the answer to BindShortcuts does.
    qDBusRegisterMetaType<BoundShortcut>();
    qDBusRegisterMetaType<QList<BoundShortcut>>();
}

QStringList FakeGlobalShortcutsPortal::sessions() const
{
    QMutexLocker lock(&m_mutex);
    return m_sessions;
}

QList<FakeGlobalShortcutsPortal::Binding> FakeGlobalShortcutsPortal::bindings() const
{
    QMutexLocker lock(&m_mutex);
    return m_bindings;
}

QStringList FakeGlobalShortcutsPortal::closedSessions() const
{
    QMutexLocker lock(&m_mutex);
    return m_closed;
}

void FakeGlobalShortcutsPortal::setSessionAnswer(uint code)
{
    QMutexLocker lock(&m_mutex);
    m_sessionAnswer = code;
}

void FakeGlobalShortcutsPortal::setBindAnswer(uint code)
{
    QMutexLocker lock(&m_mutex);
    m_bindAnswer = code;
}

QString FakeGlobalShortcutsPortal::introspect(const QString&) const
{
    return QStringLiteral("<interface name=\"org.freedesktop.portal.GlobalShortcuts\"/>");
}

QString FakeGlobalShortcutsPortal::senderPart(const QString& sender)
{
    // Drops the leading colon and replaces the dots: ":1.42" becomes "1_42", since neither
    // character is allowed in an object path.
    QString part = sender.mid(1);
    part.replace(QLatin1Char('.'), QLatin1Char('_'));
    return part;
}

void FakeGlobalShortcutsPortal::respond(const QDBusConnection& connection, const QDBusMessage& call,
                                        const QString& token, uint code, const QVariantMap& results)
{
    // Built from the caller's name and its token, so the caller can work out the path and listen
    // on it before calling. Caller ":1.42" with token "abc" gets a path ending in
    // "/request/1_42/abc".
    const QString request =
        kPortalPath + QStringLiteral("/request/") + senderPart(call.service()) + QLatin1Char('/') + token;
    // As the real portal: first the handle, then the outcome on it.
    connection.send(call.createReply(QVariant::fromValue(QDBusObjectPath(request))));
    QDBusMessage response = QDBusMessage::createSignal(
        request, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
    response << code << results;
    connection.send(response);
}

// Returns true when the message was answered here; false leaves it to Qt to send an error reply.
bool FakeGlobalShortcutsPortal::handleMessage(const QDBusMessage& message, const QDBusConnection& connection)
{
    const QList<QVariant> arguments = message.arguments();
    // Checked before the portal's path, because Close is addressed to the session's own path below
    // it. The session stays in the list of sessions and is added to the closed ones.
    if (message.interface() == QLatin1String("org.freedesktop.portal.Session") &&
        message.member() == QLatin1String("Close")) {
        QMutexLocker lock(&m_mutex);
        m_closed.append(message.path());
        lock.unlock();
        connection.send(message.createReply());
        return true;
    }
    if (message.interface() != kShortcuts || message.path() != kPortalPath)
        return false;
    if (message.member() == QLatin1String("CreateSession") && arguments.size() == 1) {
        const QVariantMap options = qdbus_cast<QVariantMap>(arguments.at(0));
        const QString session = kPortalPath + QStringLiteral("/session/") + senderPart(message.service()) +
                                QLatin1Char('/') +
                                options.value(QStringLiteral("session_handle_token")).toString();
        QMutexLocker lock(&m_mutex);
        // Recorded whatever the answer will be, so sessions() also lists refused ones.
        m_sessions.append(session);
        // Copied under the lock, so the code sent and the choice of results below agree even if
        // the test changes the answer meanwhile.
        const uint code = m_sessionAnswer;
        lock.unlock();
        // Code 0 carries the session handle; with any other code, such as 1, the result map is
        // empty.
        respond(connection, message, options.value(QStringLiteral("handle_token")).toString(), code,
                code == 0 ? QVariantMap{{QStringLiteral("session_handle"), session}} : QVariantMap{});
        return true;
    }
    // The arguments are session, shortcuts, parent window and options; the third is not used.
    if (message.member() == QLatin1String("BindShortcuts") && arguments.size() == 4) {
        const QString session = arguments.at(0).value<QDBusObjectPath>().path();
        QList<BoundShortcut> shortcuts;
        // The list arrives still marshalled and is unpacked element by element through the
        // operator above.
        arguments.at(1).value<QDBusArgument>() >> shortcuts;
        const QVariantMap options = qdbus_cast<QVariantMap>(arguments.at(3));
        QMutexLocker lock(&m_mutex);
        for (BoundShortcut& shortcut : shortcuts) {
            m_bindings.append(
                {session, shortcut.id, shortcut.options.value(QStringLiteral("description")).toString()});
            // Added to the received options, which go back in the answer, so each shortcut returns
            // with its own entries plus this trigger. The same trigger is given to all, whatever
            // was asked for.
            shortcut.options.insert(QStringLiteral("trigger_description"), QStringLiteral("Ctrl+Alt+R"));
        }
        const uint code = m_bindAnswer;
        lock.unlock();
        respond(connection, message, options.value(QStringLiteral("handle_token")).toString(), code,
                code == 0 ? QVariantMap{{QStringLiteral("shortcuts"), QVariant::fromValue(shortcuts)}}
                          : QVariantMap{});
        return true;
    }
    return false;
}

GlobalShortcutsPortalHost::GlobalShortcutsPortalHost(const QString& busAddress)
    : m_connectionName(QStringLiteral("fake-portal-") + QUuid::createUuid().toString(QUuid::WithoutBraces)),
      m_portal(std::make_unique<FakeGlobalShortcutsPortal>())
{
    QDBusConnection bus = QDBusConnection::connectToBus(busAddress, m_connectionName);
    // Registered while it still lives on this thread: the registration gives the object a child
    // of the bus's own, which must move with it rather than be made across threads.
    m_published =
        bus.isConnected() && bus.registerVirtualObject(kPortalPath, m_portal.get(), QDBusConnection::SubPath);
    m_thread.start();
    m_portal->moveToThread(&m_thread);
    // The name is claimed last, so a client that sees the service finds the portal registered and
    // on its thread. It is skipped if an earlier step failed.
    m_published = m_published && bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop"));
}

GlobalShortcutsPortalHost::~GlobalShortcutsPortalHost()
{
    // Disconnecting and waiting for the thread come first; the portal is a member and is destroyed
    // only after this body.
    QDBusConnection::disconnectFromBus(m_connectionName);
    m_thread.quit();
    m_thread.wait();
}

void GlobalShortcutsPortalHost::activate(const QString& session, const QString& id)
{
    QDBusMessage activated = QDBusMessage::createSignal(kPortalPath, kShortcuts, QStringLiteral("Activated"));
    // The explicit 64-bit type gives the timestamp its D-Bus type; a plain 1 would go out as a
    // 32-bit integer and change the signature. Neither session nor id is checked against the
    // records.
    activated << QVariant::fromValue(QDBusObjectPath(session)) << id << qulonglong(1) << QVariantMap{};
    QDBusConnection(m_connectionName).send(activated);
}

} // namespace vorlen::test
