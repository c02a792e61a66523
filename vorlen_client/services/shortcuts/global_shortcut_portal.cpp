/*
 * Registers one shortcut with the desktop portal over D-Bus in two rounds: CreateSession, then
 * BindShortcuts inside the session that came back. Each round makes a token, derives the request's
 * object path from it, subscribes to Response there and only then sends the call. The first answer
 * starts the second round; the second sets the phase to Bound, and from then on matching Activated
 * signals become toggleRequested(). Failures go through fail(), which leaves the phase at
 * Unavailable, from where registerShortcut() may be called again. m_pendingRequest holds the
 * single request path being listened on.
 */
#include "vorlen_client/services/shortcuts/global_shortcut_portal.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QList>
#include <atomic>

namespace vorlen {

namespace {

const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
// Also the prefix of the request paths that requestPath() builds.
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kShortcutsInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
const QString kRequestInterface = QStringLiteral("org.freedesktop.portal.Request");

// One entry of the portal's a(sa{sv}): an id and its description and other options.
struct PortalShortcut
{
    QString id;
    QVariantMap options;
};

// The structure calls produce the brackets of (sa{sv}); without them the id and the options would
// be written as two separate values. The field order must stay the same as in operator>> below.
QDBusArgument& operator<<(QDBusArgument& argument, const PortalShortcut& shortcut)
{
    argument.beginStructure();
    argument << shortcut.id << shortcut.options;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, PortalShortcut& shortcut)
{
    argument.beginStructure();
    argument >> shortcut.id >> shortcut.options;
    argument.endStructure();
    return argument;
}

} // namespace

} // namespace vorlen

// The macro specialises a Qt template, so it has to stand at global scope; the namespace is closed
// and reopened around it.
Q_DECLARE_METATYPE(vorlen::PortalShortcut)

namespace vorlen {

GlobalShortcutPortal::GlobalShortcutPortal(const QDBusConnection& bus, const QString& description,
                                           QObject* parent)
    : QObject(parent), m_bus(bus), m_description(description)
{
    // Qt needs both registrations to marshal the list as a(sa{sv}): the element gives the
    // structure, the list the array around it. They must precede the first BindShortcuts call.
    qDBusRegisterMetaType<PortalShortcut>();
    qDBusRegisterMetaType<QList<PortalShortcut>>();
}

// m_session is empty unless CreateSession succeeded, so there may be nothing to close. Close is
// sent with NoBlock, so destruction does not wait for the desktop.
GlobalShortcutPortal::~GlobalShortcutPortal()
{
    stopListening();
    if (!m_session.isEmpty()) {
        m_bus.disconnect(kPortalService, kPortalPath, kShortcutsInterface, QStringLiteral("Activated"), this,
                         SLOT(onActivated(QDBusMessage)));
        // The desktop forgets the binding's session when we go; closing says so at once.
        m_bus.call(QDBusMessage::createMethodCall(kPortalService, m_session,
                                                  QStringLiteral("org.freedesktop.portal.Session"),
                                                  QStringLiteral("Close")),
                   QDBus::NoBlock);
    }
}

// Goes on from Idle and Unavailable, so a failed attempt can be repeated. Without a bus connection
// unavailable() is emitted before this returns, so connect to the signals first.
void GlobalShortcutPortal::registerShortcut()
{
    if (m_phase == Phase::Asking || m_phase == Phase::Bound)
        return;
    if (!m_bus.isConnected()) {
        fail();
        return;
    }
    m_phase = Phase::Asking;
    const QString token = nextToken("vorlen_session");
    const QString path = requestPath(token);
    listenForResponse(path, SLOT(onSessionResponse(uint, QVariantMap)));
    QDBusMessage call = QDBusMessage::createMethodCall(kPortalService, kPortalPath, kShortcutsInterface,
                                                       QStringLiteral("CreateSession"));
    call << QVariantMap{{QStringLiteral("handle_token"), token},
                        {QStringLiteral("session_handle_token"), nextToken("vorlen")}};
    // The call's own reply matters here only when it is an error; the outcome comes as the
    // Response signal. The phase check keeps a late error from undoing a registration that has
    // already ended.
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher] {
        watcher->deleteLater();
        // No portal on the bus, or one without GlobalShortcuts.
        if (watcher->isError() && m_phase == Phase::Asking)
            fail();
    });
}

void GlobalShortcutPortal::onSessionResponse(uint response, const QVariantMap& results)
{
    // Frees m_pendingRequest for the bind request, whose path listenForResponse() would otherwise
    // write over this one.
    stopListening();
    const QVariant session = results.value(QStringLiteral("session_handle"));
    // Older portals answer with a string, newer ones with an object path.
    m_session = session.userType() == qMetaTypeId<QDBusObjectPath>() ? session.value<QDBusObjectPath>().path()
                                                                     : session.toString();
    if (response != 0 || m_session.isEmpty()) {
        // The handle was stored before the response code was checked; clearing it keeps the
        // destructor from closing a session that was refused.
        m_session.clear();
        fail();
        return;
    }
    // Subscribed before the bind is sent; until the phase is Bound, onActivated() drops what
    // arrives.
    m_bus.connect(kPortalService, kPortalPath, kShortcutsInterface, QStringLiteral("Activated"), this,
                  SLOT(onActivated(QDBusMessage)));
    bindShortcut();
}

void GlobalShortcutPortal::bindShortcut()
{
    const QString token = nextToken("vorlen_bind");
    listenForResponse(requestPath(token), SLOT(onBindResponse(uint, QVariantMap)));
    const QList<PortalShortcut> shortcuts{
        {QString::fromLatin1(kToggleRecordingId), {{QStringLiteral("description"), m_description}}}};
    QDBusMessage call = QDBusMessage::createMethodCall(kPortalService, kPortalPath, kShortcutsInterface,
                                                       QStringLiteral("BindShortcuts"));
    // The arguments are positional. The session is wrapped as an object path because a plain
    // QString would be sent as type 's' instead of 'o'.
    call << QVariant::fromValue(QDBusObjectPath(m_session)) << QVariant::fromValue(shortcuts) << QString()
         << QVariantMap{{QStringLiteral("handle_token"), token}};
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher] {
        watcher->deleteLater();
        if (watcher->isError() && m_phase == Phase::Asking)
            fail();
    });
}

void GlobalShortcutPortal::onBindResponse(uint response, const QVariantMap& results)
{
    stopListening();
    if (response != 0) {
        fail();
        return;
    }
    QList<PortalShortcut> shortcuts;
    const QVariant listed = results.value(QStringLiteral("shortcuts"));
    // A list nested in the result map arrives still marshalled, as a QDBusArgument. When the key
    // is missing the conversion check fails, the list stays empty and the shortcut still counts as
    // bound, with m_trigger unchanged.
    if (listed.canConvert<QDBusArgument>())
        listed.value<QDBusArgument>() >> shortcuts;
    for (const PortalShortcut& shortcut : shortcuts) {
        if (shortcut.id == QLatin1String(kToggleRecordingId))
            m_trigger = shortcut.options.value(QStringLiteral("trigger_description")).toString();
    }
    // Phase and trigger are set before the signal, so a slot connected to bound() can already read
    // both.
    m_phase = Phase::Bound;
    emit bound();
}

void GlobalShortcutPortal::onActivated(const QDBusMessage& message)
{
    // The slot takes the whole message, so the argument count is checked before the session and
    // the shortcut id are read by position.
    const QList<QVariant> arguments = message.arguments();
    if (m_phase != Phase::Bound || arguments.size() < 2)
        return;
    // Other applications' sessions share the signal's path; only ours counts.
    if (arguments.at(0).value<QDBusObjectPath>().path() != m_session ||
        arguments.at(1).toString() != QLatin1String(kToggleRecordingId))
        return;
    emit toggleRequested();
}

// The portal's rule for request paths: the unique bus name without its colon, dots turned into
// underscores, then the token. For example, ":1.42" with "vorlen_session_1" gives
// /org/freedesktop/portal/desktop/request/1_42/vorlen_session_1.
QString GlobalShortcutPortal::requestPath(const QString& token) const
{
    QString sender = m_bus.baseService();
    if (sender.startsWith(QLatin1Char(':')))
        sender.remove(0, 1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    return kPortalPath + QStringLiteral("/request/") + sender + QLatin1Char('/') + token;
}

void GlobalShortcutPortal::listenForResponse(const QString& path, const char* slot)
{
    m_pendingRequest = path;
    m_bus.connect(kPortalService, path, kRequestInterface, QStringLiteral("Response"), this, slot);
}

// Which of the two slots was connected is not recorded, so both are disconnected; the one that was
// not is simply not found. Calling this again does nothing, as the path is cleared.
void GlobalShortcutPortal::stopListening()
{
    if (m_pendingRequest.isEmpty())
        return;
    m_bus.disconnect(kPortalService, m_pendingRequest, kRequestInterface, QStringLiteral("Response"), this,
                     SLOT(onSessionResponse(uint, QVariantMap)));
    m_bus.disconnect(kPortalService, m_pendingRequest, kRequestInterface, QStringLiteral("Response"), this,
                     SLOT(onBindResponse(uint, QVariantMap)));
    m_pendingRequest.clear();
}

// The phase changes before the signal, so a slot on unavailable() may call registerShortcut()
// again at once.
void GlobalShortcutPortal::fail()
{
    stopListening();
    m_phase = Phase::Unavailable;
    emit unavailable();
}

QString GlobalShortcutPortal::nextToken(const char* prefix)
{
    // Unique in the process: two registrations must not answer each other's requests.
    static std::atomic<int> counter{0};
    // One counter serves all prefixes: the first registration in a process uses vorlen_session_1,
    // vorlen_2 and then vorlen_bind_3.
    return QString::fromLatin1(prefix) + QLatin1Char('_') + QString::number(++counter);
}

} // namespace vorlen
