/*
 * Checks that a sleep lock comes from the right desktop service and is given back however it ends.
 * Fakes of logind and the screen saver sit on private buses and record what they are asked, and
 * the tests compare those records with the state of the lock. A test starts the fakes it wants
 * before it takes the lock. With logind the lock is an open pipe descriptor; with the screen saver
 * it is a cookie tied to a bus connection. Giving back crosses a bus or a pipe, so the tests wait
 * for it instead of checking at once.
 */
#include "fake_desktop_services.h"
#include "private_bus.h"
#include "vorlen_client/services/desktop/sleep_inhibitor.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QDBusConnection>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <QUuid>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace vorlen {
namespace {

// Waits in qWait so that D-Bus messages are handled between the checks. The condition runs once
// more at the end, so it must bear being called again after it came true.
bool waitUntil(const std::function<bool()>& condition)
{
    QDeadlineTimer deadline(30000);
    while (!condition() && !deadline.hasExpired())
        QTest::qWait(10);
    return condition();
}

// This process's descriptors that write into the pipe whose read end is `readEnd`.
QList<int> writeEndsOf(int readEnd)
{
    struct stat pipe = {};
    // Both ends of a pipe share one inode, and /proc shows it in the link's target: inode 4711
    // reads "pipe:[4711]".
    if (::fstat(readEnd, &pipe) != 0)
        return {};
    const QString name = QStringLiteral("pipe:[%1]").arg(pipe.st_ino);
    QList<int> ends;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    // The links lead to pipes and sockets, not to regular files; QDir::System lets such entries
    // into the list.
    for (const QString& entry : fds.entryList(QDir::NoDotAndDotDot | QDir::System | QDir::Files)) {
        const int fd = entry.toInt();
        // Qt may put the folder's path before the target, so only the end is compared. Direction
        // is not looked at: a descriptor on this pipe other than `readEnd` counts as a write end.
        if (fd != readEnd && QFile::symLinkTarget(fds.filePath(entry)).endsWith(name))
            ends << fd;
    }
    return ends;
}

// The app and the fakes on one private bus; a second private bus stands in for the system bus.
class SleepInhibitorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sessionBus.isRunning());
        ASSERT_TRUE(systemBus.isRunning());
        ASSERT_TRUE(session.isConnected());
    }
    // Qt keeps named connections until they are disconnected by name. Doing it here, before the
    // members go, closes them while their buses still run.
    ~SleepInhibitorTest() override
    {
        QDBusConnection::disconnectFromBus(session.name());
        QDBusConnection::disconnectFromBus(system.name());
    }
    static QString unique(const char* prefix)
    {
        return QLatin1String(prefix) + QUuid::createUuid().toString(QUuid::WithoutBraces);
    }

    // The buses come first because the hosts and connections below are built from them.
    test::PrivateBus sessionBus;
    test::PrivateBus systemBus;
    test::FakeServiceHost sessionServices{sessionBus.address()};
    test::FakeServiceHost systemServices{systemBus.address()};
    QDBusConnection session = sessionBus.connect(unique("app-session-"));
    QDBusConnection system = systemBus.connect(unique("app-system-"));
};

TEST_F(SleepInhibitorTest, TheScreenSaverHoldsACookieUntilTheLockIsDestroyed)
{
    test::FakeScreenSaver* screenSaver = sessionServices.startScreenSaver();
    ASSERT_TRUE(screenSaver);

    // The curly quotes also check that text beyond ASCII reaches the service unchanged.
    auto lock = SleepInhibitor::inhibitSleep(QStringLiteral("Recording “Budget”"), system, session);
    ASSERT_TRUE(lock->isHeld());
    const auto holds = screenSaver->holds();
    ASSERT_EQ(holds.size(), 1);
    EXPECT_EQ(holds[0].reason, QStringLiteral("Recording “Budget”"));
    // The cookie belongs to the connection that asked for it, which is what frees it when that
    // connection goes away.
    EXPECT_EQ(holds[0].owner, session.baseService());

    lock.reset();
    EXPECT_TRUE(waitUntil([&] { return screenSaver->holds().isEmpty(); }));
    EXPECT_EQ(screenSaver->unInhibitCalls(), 1);
}

TEST_F(SleepInhibitorTest, LogindIsPreferredAndItsDescriptorIsTheLock)
{
    test::FakeLogin1* login1 = systemServices.startLogin1();
    test::FakeScreenSaver* screenSaver = sessionServices.startScreenSaver();
    ASSERT_TRUE(login1 && screenSaver);

    auto lock = SleepInhibitor::inhibitSleep(QStringLiteral("Recording"), system, session);
    ASSERT_TRUE(lock->isHeld());
    const auto inhibitors = login1->inhibitors();
    ASSERT_EQ(inhibitors.size(), 1);
    // logind takes the kinds of inhibition as a list with colons; "block" holds the sleep off,
    // where "delay" would only put it off for a while.
    EXPECT_EQ(inhibitors[0].what, QStringLiteral("idle:sleep"));
    EXPECT_EQ(inhibitors[0].mode, QStringLiteral("block"));
    EXPECT_EQ(inhibitors[0].why, QStringLiteral("Recording"));
    EXPECT_TRUE(screenSaver->holds().isEmpty()) << "one lock, from logind";
    // Only the lock's own copy keeps it: the reply's copies are gone.
    EXPECT_TRUE(waitUntil([&] { return !login1->isReleased(0); }));

    lock.reset();
    // logind has no call for giving back: the inhibition ends once the last copy of the write end
    // is closed, which destroying the lock must bring about.
    EXPECT_TRUE(waitUntil([&] { return login1->isReleased(0); }));
}

TEST_F(SleepInhibitorTest, TheLockDescriptorIsNotInheritedByChildren)
{
    test::FakeLogin1* login1 = systemServices.startLogin1();
    ASSERT_TRUE(login1);
    const auto lock = SleepInhibitor::inhibitSleep(QStringLiteral("Recording"), system, session);
    ASSERT_TRUE(lock->isHeld());
    const int readEnd = login1->inhibitors().at(0).readEnd;
    QList<int> ends;
    // The reply's copies close with it; the lock's own stays.
    ASSERT_TRUE(waitUntil([&] {
        // Kept outside the lambda, so that the descriptor checked below is the one found in the
        // last round.
        ends = writeEndsOf(readEnd);
        return ends.size() == 1;
    }));
    // Without this flag a program started during a recording would inherit the write end, and the
    // inhibition would outlast the lock.
    EXPECT_TRUE(::fcntl(ends.first(), F_GETFD) & FD_CLOEXEC);
}

// One desktop: which fakes run on it, and a name that becomes part of the test's name and so may
// hold only letters, digits and underscores.
struct Services
{
    const char* name;
    bool logind;
    bool screenSaver;
};

// The fixture is a plain ::testing::Test, so the parameter has to come from WithParamInterface as
// a second base.
class SleepLockTaken : public SleepInhibitorTest, public ::testing::WithParamInterface<Services>
{};

// The connections are taken by value so that they live in the coroutine while it is suspended;
// `out` must stay valid until the lock is stored.
QCoro::Task<void> takeInto(std::unique_ptr<InhibitLock>* out, QDBusConnection system, QDBusConnection session)
{
    *out = co_await SleepInhibitor::takeSleepLock(QStringLiteral("Recording"), system, session);
}

TEST_P(SleepLockTaken, WithoutBlockingFromTheFirstServiceThatAnswers)
{
    test::FakeLogin1* login1 = GetParam().logind ? systemServices.startLogin1() : nullptr;
    test::FakeScreenSaver* screenSaver =
        GetParam().screenSaver ? sessionServices.startScreenSaver() : nullptr;
    std::unique_ptr<InhibitLock> lock;
    // The task is not awaited. A QCoro task starts at once and goes on after its Task object is
    // gone, finishing in the event loop that waitUntil runs.
    takeInto(&lock, system, session);
    // A lock object comes even when no service answers; it then reports that it is not held.
    ASSERT_TRUE(waitUntil([&] { return lock != nullptr; }));
    EXPECT_EQ(lock->isHeld(), GetParam().logind || GetParam().screenSaver);
    if (login1) {
        EXPECT_EQ(login1->inhibitors().size(), 1);
    }
    if (screenSaver) {
        // With both services the count is 0, as logind was enough; with the screen saver alone it
        // is 1.
        EXPECT_EQ(screenSaver->holds().size(), GetParam().logind ? 0 : 1);
    }
    lock.reset();
    if (login1) {
        EXPECT_TRUE(waitUntil([&] { return login1->isReleased(0); }));
    }
    if (screenSaver) {
        EXPECT_TRUE(waitUntil([&] { return screenSaver->holds().isEmpty(); }));
    }
}

INSTANTIATE_TEST_SUITE_P(Desktops, SleepLockTaken,
                         ::testing::Values(Services{"Both", true, true},
                                           Services{"ScreenSaverOnly", false, true},
                                           Services{"None", false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SleepInhibitorTest, WithoutAnyServiceTheLockHoldsNothing)
{
    const auto lock = SleepInhibitor::inhibitSleep(QStringLiteral("Recording"), system, session);
    // Callers get an object and not null, so they can ask isHeld() without a check first.
    ASSERT_TRUE(lock);
    EXPECT_FALSE(lock->isHeld());
}

TEST_F(SleepInhibitorTest, AcquireAndReleaseAreIdempotent)
{
    test::FakeScreenSaver* screenSaver = sessionServices.startScreenSaver();
    ASSERT_TRUE(screenSaver);
    // The inhibitor object uses the process's buses: point the session bus at the private one.
    qputenv("DBUS_SESSION_BUS_ADDRESS", sessionBus.address().toUtf8());
    // With no system bus to reach, logind on the test machine stays out of it and the screen saver
    // is used. Qt opens the process's buses at first use, so both variables are set before the
    // inhibitor exists.
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/vorlen-test-system-bus");
    {
        SleepInhibitor inhibitor;
        inhibitor.release();
        EXPECT_FALSE(inhibitor.isAcquired());
        inhibitor.acquire(QStringLiteral("Recording"));
        // Acquiring while already held must not take a second cookie, which the single hold below
        // shows.
        inhibitor.acquire(QStringLiteral("Recording again"));
        EXPECT_TRUE(inhibitor.isAcquired());
        EXPECT_EQ(screenSaver->holds().size(), 1);
        inhibitor.release();
        inhibitor.release();
        EXPECT_FALSE(inhibitor.isAcquired());
        EXPECT_TRUE(waitUntil([&] { return screenSaver->holds().isEmpty(); }));
        // Of the three releases, one came before anything was held and one repeated the last, so a
        // single call reaches the service.
        EXPECT_EQ(screenSaver->unInhibitCalls(), 1);
        inhibitor.acquire(QStringLiteral("Recording once more"));
        EXPECT_EQ(screenSaver->holds().size(), 1);
    }
    // Destroyed while holding: given back.
    EXPECT_TRUE(waitUntil([&] { return screenSaver->holds().isEmpty(); }));
}

TEST_F(SleepInhibitorTest, AProcessKilledWhileHoldingLosesItsCookie)
{
    test::FakeScreenSaver* screenSaver = sessionServices.startScreenSaver();
    ASSERT_TRUE(screenSaver);
    QProcess probe;
    probe.start(QStringLiteral(INHIBIT_PROBE_PATH), {sessionBus.address()});
    ASSERT_TRUE(probe.waitForStarted(30000));
    // Also ends if the probe dies early, so that the next check fails at once and not after the
    // full wait.
    ASSERT_TRUE(waitUntil([&] { return probe.canReadLine() || probe.state() == QProcess::NotRunning; }));
    ASSERT_EQ(probe.readLine().trimmed(), "held");
    ASSERT_EQ(screenSaver->holds().size(), 1);
    EXPECT_NE(screenSaver->holds()[0].owner, session.baseService());

    probe.kill(); // SIGKILL: the probe gives nothing back itself
    ASSERT_TRUE(probe.waitForFinished(30000));
    EXPECT_TRUE(waitUntil([&] { return screenSaver->holds().isEmpty(); }));
    // Zero calls show that the cookie was dropped because its owner left the bus, not because it
    // was given back.
    EXPECT_EQ(screenSaver->unInhibitCalls(), 0);
}

} // namespace
} // namespace vorlen
