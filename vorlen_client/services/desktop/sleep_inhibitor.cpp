/*
 * Asks logind, then the desktop's screen saver, to hold off sleep, and wraps the answer in an
 * object whose destructor gives the lock back. Functions that build the calls and read the replies
 * are shared by a blocking path and a coroutine path, which differ only in how they wait. A reader
 * returns null when a service gave no usable answer, and that sends either path to the next
 * service and at last to a lock that holds nothing. SleepInhibitor keeps one such lock between
 * acquire and release.
 */
#include "vorlen_client/services/desktop/sleep_inhibitor.h"

#include <QCoreApplication>
#include <QCoroSignal>
#include <QCoroTask>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusUnixFileDescriptor>
#include <fcntl.h>
#include <unistd.h>

namespace vorlen {

namespace {

const QString kLogindService = QStringLiteral("org.freedesktop.login1");
const QString kLogindPath = QStringLiteral("/org/freedesktop/login1");
const QString kLogindInterface = QStringLiteral("org.freedesktop.login1.Manager");
const QString kScreenSaverService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kScreenSaverPath = QStringLiteral("/org/freedesktop/ScreenSaver");
const QString kScreenSaverInterface = QStringLiteral("org.freedesktop.ScreenSaver");

QString applicationName()
{
    const QString name = QCoreApplication::applicationName();
    return name.isEmpty() ? QStringLiteral("Vorlen") : name;
}

// Ends the chain of services, so callers get an object to keep and need no null check.
class NoLock final : public InhibitLock
{
public:
    bool isHeld() const override { return false; }
};

// logind's lock lasts as long as the descriptor it handed out is open.
class LogindLock final : public InhibitLock
{
public:
    // Takes ownership of the descriptor, which must be open and closed by nobody else.
    explicit LogindLock(int fd) : m_fd(fd) {}
    ~LogindLock() override { ::close(m_fd); }
    bool isHeld() const override { return true; }

private:
    int m_fd;
};

class ScreenSaverLock final : public InhibitLock
{
public:
    // Keeps the connection as well as the cookie, because the screen saver ties the inhibition to
    // the bus name that asked for it.
    ScreenSaverLock(const QDBusConnection& bus, uint cookie) : m_bus(bus), m_cookie(cookie) {}
    ~ScreenSaverLock() override
    {
        // Not waited for: the service answers nothing that would change what we do.
        QDBusMessage call = QDBusMessage::createMethodCall(
            kScreenSaverService, kScreenSaverPath, kScreenSaverInterface, QStringLiteral("UnInhibit"));
        call << m_cookie;
        m_bus.send(call);
    }
    bool isHeld() const override { return true; }

private:
    QDBusConnection m_bus;
    uint m_cookie;
};

QDBusMessage logindInhibitCall(const QString& reason)
{
    QDBusMessage call = QDBusMessage::createMethodCall(kLogindService, kLogindPath, kLogindInterface,
                                                       QStringLiteral("Inhibit"));
    // The order is fixed by logind: what to block, who asks, why, and the mode.
    call << QStringLiteral("idle:sleep") << applicationName() << reason << QStringLiteral("block");
    return call;
}

QDBusMessage screenSaverInhibitCall(const QString& reason)
{
    QDBusMessage call = QDBusMessage::createMethodCall(kScreenSaverService, kScreenSaverPath,
                                                       kScreenSaverInterface, QStringLiteral("Inhibit"));
    call << applicationName() << reason;
    return call;
}

std::unique_ptr<InhibitLock> logindLockFrom(const QDBusMessage& reply)
{
    // A timeout or a missing service arrives as an error message, so the type check covers those
    // too.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1)
        return nullptr;
    const auto descriptor = qvariant_cast<QDBusUnixFileDescriptor>(reply.arguments().constFirst());
    if (!descriptor.isValid())
        return nullptr;
    // The reply's copy closes with it; the lock keeps one of its own, which no child inherits.
    const int fd = ::fcntl(descriptor.fileDescriptor(), F_DUPFD_CLOEXEC, 0);
    // A failed duplication gives a negative descriptor; null then lets the caller try the screen
    // saver.
    return fd < 0 ? nullptr : std::make_unique<LogindLock>(fd);
}

std::unique_ptr<InhibitLock> screenSaverLockFrom(const QDBusMessage& reply, const QDBusConnection& bus)
{
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1)
        return nullptr;
    bool isNumber = false;
    const uint cookie = reply.arguments().constFirst().toUInt(&isNumber);
    // The conversion flag decides, not the value, so a cookie of 0 is accepted.
    return isNumber ? std::make_unique<ScreenSaverLock>(bus, cookie) : nullptr;
}

std::unique_ptr<InhibitLock> fromLogind(const QString& reason, const QDBusConnection& bus)
{
    if (!bus.isConnected())
        return nullptr;
    return logindLockFrom(bus.call(logindInhibitCall(reason), QDBus::Block, SleepInhibitor::kCallTimeoutMs));
}

std::unique_ptr<InhibitLock> fromScreenSaver(const QString& reason, const QDBusConnection& bus)
{
    if (!bus.isConnected())
        return nullptr;
    return screenSaverLockFrom(
        bus.call(screenSaverInhibitCall(reason), QDBus::Block, SleepInhibitor::kCallTimeoutMs), bus);
}

// Bus and call are taken by value because the coroutine may be suspended after the caller's own
// objects are gone.
QCoro::Task<QDBusMessage> answerTo(QDBusConnection bus, QDBusMessage call)
{
    QDBusPendingCallWatcher watcher(bus.asyncCall(call, SleepInhibitor::kCallTimeoutMs));
    // Nothing is awaited when the call has finished already.
    if (!watcher.isFinished())
        co_await qCoro(&watcher, &QDBusPendingCallWatcher::finished);
    const QDBusMessage reply = watcher.reply();
    co_return reply;
}

} // namespace

std::unique_ptr<InhibitLock> SleepInhibitor::inhibitSleep(const QString& reason)
{
    return inhibitSleep(reason, QDBusConnection::systemBus(), QDBusConnection::sessionBus());
}

std::unique_ptr<InhibitLock> SleepInhibitor::inhibitSleep(const QString& reason,
                                                          const QDBusConnection& systemBus,
                                                          const QDBusConnection& sessionBus)
{
    // Each service may block for up to kCallTimeoutMs, so with both silent this takes about 2000 +
    // 2000 = 4000 ms.
    if (auto lock = fromLogind(reason, systemBus))
        return lock;
    if (auto lock = fromScreenSaver(reason, sessionBus))
        return lock;
    return std::make_unique<NoLock>();
}

QCoro::Task<std::unique_ptr<InhibitLock>> SleepInhibitor::takeSleepLock(const QString& reason)
{
    // This overload is no coroutine: the reason is copied into the other one's by-value parameter
    // before it returns, so the caller's string need not outlive the task.
    return takeSleepLock(reason, QDBusConnection::systemBus(), QDBusConnection::sessionBus());
}

QCoro::Task<std::unique_ptr<InhibitLock>>
SleepInhibitor::takeSleepLock(QString reason, QDBusConnection systemBus, QDBusConnection sessionBus)
{
    if (systemBus.isConnected()) {
        // The screen saver is asked only after logind's answer has been read, so two locks are
        // never taken at once.
        const QDBusMessage reply = co_await answerTo(systemBus, logindInhibitCall(reason));
        if (std::unique_ptr<InhibitLock> lock = logindLockFrom(reply))
            co_return lock;
    }
    if (sessionBus.isConnected()) {
        const QDBusMessage reply = co_await answerTo(sessionBus, screenSaverInhibitCall(reason));
        if (std::unique_ptr<InhibitLock> lock = screenSaverLockFrom(reply, sessionBus))
            co_return lock;
    }
    co_return std::make_unique<NoLock>();
}

SleepInhibitor::SleepInhibitor() = default;
SleepInhibitor::~SleepInhibitor() = default;

void SleepInhibitor::acquire(const QString& reason)
{
    // A lock that holds nothing also fills m_lock, so after a failed attempt the services are
    // asked again only once release has been called.
    if (!m_lock)
        m_lock = inhibitSleep(reason);
}

void SleepInhibitor::release()
{
    // The lock's destructor does the work, by closing the descriptor or sending UnInhibit.
    m_lock.reset();
}

} // namespace vorlen
