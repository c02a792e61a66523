/*
 * Answers the screen saver, login and notification calls of an application under test and records
 * them for the test to inspect. The host opens a bus connection of its own and starts a thread;
 * each fake is moved to that thread and then registered, so calls from the bus run there. The
 * slots write their records under a mutex, and the getters hand the test's thread copies taken
 * under the same mutex. Signals leave through the host's connection. The host owns the fakes, so
 * the pointers it returns are valid only while it exists.
 */
#include "fake_desktop_services.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QMutexLocker>
#include <QUuid>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace vorlen::test {

QList<FakeScreenSaver::Hold> FakeScreenSaver::holds() const
{
    QMutexLocker lock(&m_mutex);
    return m_holds;
}

int FakeScreenSaver::unInhibitCalls() const
{
    QMutexLocker lock(&m_mutex);
    return m_unInhibitCalls;
}

uint FakeScreenSaver::Inhibit(const QString& application, const QString& reason)
{
    QMutexLocker lock(&m_mutex);
    // Cookies count up and are not reused: the first is 7001, the next 7002, also after a release.
    const uint cookie = m_nextCookie++;
    // The caller's bus name comes from the D-Bus call being handled, so this slot has to be
    // reached over the bus, not called directly.
    m_holds.append({cookie, application, reason, message().service()});
    return cookie;
}

void FakeScreenSaver::UnInhibit(uint cookie)
{
    QMutexLocker lock(&m_mutex);
    // Counted before the match, so a call with an unknown or foreign cookie counts too although it
    // removes nothing.
    ++m_unInhibitCalls;
    const QString caller = message().service();
    // Only the caller that took a cookie may give it back.
    m_holds.removeIf([&](const Hold& hold) { return hold.cookie == cookie && hold.owner == caller; });
}

void FakeScreenSaver::nameOwnerChanged(const QString& name, const QString&, const QString& newOwner)
{
    // A non-empty new owner means the name was taken or handed over; only an empty one means it
    // vanished.
    if (!newOwner.isEmpty())
        return;
    QMutexLocker lock(&m_mutex);
    m_holds.removeIf([&](const Hold& hold) { return hold.owner == name; });
}

FakeLogin1::~FakeLogin1()
{
    for (const Inhibitor& inhibitor : m_inhibitors)
        ::close(inhibitor.readEnd);
}

QList<FakeLogin1::Inhibitor> FakeLogin1::inhibitors() const
{
    QMutexLocker lock(&m_mutex);
    return m_inhibitors;
}

bool FakeLogin1::isReleased(int index) const
{
    QMutexLocker lock(&m_mutex);
    if (index < 0 || index >= m_inhibitors.size())
        return false;
    pollfd state{m_inhibitors[index].readEnd, POLLIN, 0};
    // With a zero timeout poll returns at once; 0 means that a write end is still open and nothing
    // was written, so the lock is held.
    if (::poll(&state, 1, 0) != 1)
        return false;
    char byte = 0;
    // Hang-up is reported once the last write end is closed; a read of 0 bytes is end of file and
    // means the same.
    return (state.revents & POLLHUP) != 0 || ::read(state.fd, &byte, 1) == 0;
}

QDBusUnixFileDescriptor FakeLogin1::Inhibit(const QString& what, const QString& who, const QString& why,
                                            const QString& mode)
{
    int ends[2];
    // Close-on-exec keeps programs started later from inheriting an end, which would make a lock
    // look held. On failure the caller gets an invalid descriptor and nothing is recorded.
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return {};
    // The original write end has to be closed after the copy, or the pipe would never hang up and
    // isReleased() would stay false.
    QDBusUnixFileDescriptor handedOut(ends[1]); // a copy of its own
    ::close(ends[1]);
    QMutexLocker lock(&m_mutex);
    m_inhibitors.append({what, who, why, mode, ends[0]});
    return handedOut;
}

QList<FakeNotifications::Posted> FakeNotifications::posted() const
{
    QMutexLocker lock(&m_mutex);
    return m_posted;
}

// The id to replace and the timeout are ignored: each call adds an entry with a new id, 41, then
// 42.
uint FakeNotifications::Notify(const QString& appName, uint, const QString& icon, const QString& summary,
                               const QString& body, const QStringList& actions, const QVariantMap& hints, int)
{
    QMutexLocker lock(&m_mutex);
    const uint id = m_nextId++;
    m_posted.append({id, appName, icon, summary, body, actions, hints});
    return id;
}

QStringList FakeNotifications::GetCapabilities()
{
    return {QStringLiteral("actions"), QStringLiteral("body")};
}

FakeServiceHost::FakeServiceHost(const QString& busAddress)
    : m_connectionName(QStringLiteral("fake-services-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
{
    // Qt keeps connections by name for the whole process, so the random suffix lets several hosts
    // exist side by side.
    QDBusConnection::connectToBus(busAddress, m_connectionName);
    m_thread.start();
}

FakeServiceHost::~FakeServiceHost()
{
    // The bus is cut first so that no new calls come in, then the thread is stopped, and only then
    // are the fakes deleted, when no slot can be running.
    QDBusConnection::disconnectFromBus(m_connectionName);
    m_thread.quit();
    m_thread.wait();
    m_objects.clear();
}

bool FakeServiceHost::publish(QObject* object, const QString& service, const QString& path)
{
    object->moveToThread(&m_thread);
    // Ownership is taken before registration, so a fake whose registration fails is still deleted
    // with the host.
    m_objects.emplace_back(object);
    QDBusConnection bus(m_connectionName);
    // The object is registered before the name is claimed, so a client that sees the name finds
    // the object there.
    return bus.isConnected() && bus.registerObject(path, object, QDBusConnection::ExportAllSlots) &&
           bus.registerService(service);
}

FakeScreenSaver* FakeServiceHost::startScreenSaver()
{
    auto* fake = new FakeScreenSaver;
    if (!publish(fake, QStringLiteral("org.freedesktop.ScreenSaver"),
                 QStringLiteral("/org/freedesktop/ScreenSaver")))
        return nullptr;
    // The bus daemon's own signal tells the fake when a caller is gone, which is how abandoned
    // holds get dropped.
    QDBusConnection(m_connectionName)
        .connect(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                 QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameOwnerChanged"), fake,
                 SLOT(nameOwnerChanged(QString, QString, QString)));
    return fake;
}

FakeLogin1* FakeServiceHost::startLogin1()
{
    auto* fake = new FakeLogin1;
    return publish(fake, QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"))
               ? fake
               : nullptr;
}

FakeNotifications* FakeServiceHost::startNotifications()
{
    auto* fake = new FakeNotifications;
    return publish(fake, QStringLiteral("org.freedesktop.Notifications"),
                   QStringLiteral("/org/freedesktop/Notifications"))
               ? fake
               : nullptr;
}

void FakeServiceHost::invokeAction(uint id, const QString& actionKey)
{
    QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/Notifications"),
                                                     QStringLiteral("org.freedesktop.Notifications"),
                                                     QStringLiteral("ActionInvoked"));
    // The order and types, uint then string, make up the signal's signature. The id is not checked
    // against the posted ones.
    signal << id << actionKey;
    QDBusConnection(m_connectionName).send(signal);
}

void FakeServiceHost::announceSleep(bool starting)
{
    QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/login1"),
                                                     QStringLiteral("org.freedesktop.login1.Manager"),
                                                     QStringLiteral("PrepareForSleep"));
    signal << starting;
    QDBusConnection(m_connectionName).send(signal);
}

} // namespace vorlen::test
