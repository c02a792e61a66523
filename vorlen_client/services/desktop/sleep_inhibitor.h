#pragma once

#include "vorlen_client/services/desktop/inhibit_lock.h"

#include <QCoro/QCoroFwd>
#include <QString>
#include <memory>

class QDBusConnection;

namespace vorlen {

// Keeps the computer from sleeping while a recording runs. The lock comes from logind
// (org.freedesktop.login1 Manager.Inhibit, "idle:sleep" in block mode) on the system bus, whose
// file descriptor the lock keeps open; where logind does not answer, from the desktop's screen
// saver (org.freedesktop.ScreenSaver Inhibit/UnInhibit) on the session bus. Either way a process
// that ends, even by a crash, drops its lock: logind sees the descriptor close, the screen saver
// sees the process's bus name vanish.
//
// inhibitSleep's calls are blocking but short (at most kCallTimeoutMs each), on the caller's
// thread; takeSleepLock asks the same without blocking. The lock's descriptor is close-on-exec:
// programs the app starts (a browser, GStreamer's plug-in scanner) never hold it.
class SleepInhibitor
{
public:
    static constexpr int kCallTimeoutMs = 2000;

    // Never null; the lock holds nothing when no service answered.
    static std::unique_ptr<InhibitLock> inhibitSleep(const QString& reason);
    // The same on the given buses (tests use private ones).
    static std::unique_ptr<InhibitLock> inhibitSleep(const QString& reason, const QDBusConnection& systemBus,
                                                     const QDBusConnection& sessionBus);

    // The same as a task: the calls go out at once and the lock comes with their answers.
    static QCoro::Task<std::unique_ptr<InhibitLock>> takeSleepLock(const QString& reason);
    static QCoro::Task<std::unique_ptr<InhibitLock>> takeSleepLock(QString reason, QDBusConnection systemBus,
                                                                   QDBusConnection sessionBus);

    SleepInhibitor();
    ~SleepInhibitor();
    SleepInhibitor(const SleepInhibitor&) = delete;
    SleepInhibitor& operator=(const SleepInhibitor&) = delete;

    // Takes the lock unless this inhibitor holds one already.
    void acquire(const QString& reason);
    // Gives the lock back; nothing when none is held.
    void release();
    bool isAcquired() const { return m_lock != nullptr; }

private:
    std::unique_ptr<InhibitLock> m_lock;
};

} // namespace vorlen
