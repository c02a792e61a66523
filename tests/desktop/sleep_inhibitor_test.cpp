/*
 * Checks how a sleep lock is taken from the desktop's services and given back, with fakes on
 * private buses in place of the real ones. inhibitSleep() gets both connections handed in, while
 * the SleepInhibitor object finds the buses through the environment and the probe runs as a
 * process of its own. Which fakes a test starts decides where the lock can come from. The tests
 * then read the fakes' records to see who holds what, and poll for releases because these can
 * arrive late.
 */
#include "fake_desktop_services.h"
#include "private_bus.h"
#include "vorlen_client/services/desktop/sleep_inhibitor.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDeadlineTimer>
#include <QProcess>
#include <QTest>
#include <QUuid>
#include <gtest/gtest.h>

namespace vorlen {
namespace {

// Runs the event loop between checks, so pending bus messages get through, and gives up after 30
// seconds. The condition is evaluated again at the end, so it must not have side effects.
bool waitUntil(const std::function<bool()>& condition)
{
    QDeadlineTimer deadline(30000);
    while (!condition() && !deadline.hasExpired())
        QTest::qWait(10);
    return condition();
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
    // Qt keeps named connections for the whole process and the members only refer to them, so
    // letting the members go would not close the connections.
    ~SleepInhibitorTest() override
    {
        QDBusConnection::disconnectFromBus(session.name());
        QDBusConnection::disconnectFromBus(system.name());
    }
    // Connection names are shared across the process. A new UUID each time keeps one test from
    // picking up a connection of another.
    static QString unique(const char* prefix)
    {
        return QLatin1String(prefix) + QUuid::createUuid().toString(QUuid::WithoutBraces);
    }

    // The order of these members matters: both buses must exist before the service hosts and
    // connections take their addresses, and destruction in reverse order ends the buses last.
    test::PrivateBus sessionBus;
    test::PrivateBus systemBus;
    test::FakeServiceHost sessionServices{sessionBus.address()};
    test::FakeServiceHost systemServices{systemBus.address()};
    QDBusConnection session = sessionBus.connect(unique("app-session-"));
    QDBusConnection system = systemBus.connect(unique("app-system-"));
};

TEST_F(SleepInhibitorTest, TheScreenSaverHoldsACookieUntilTheLockIsDestroyed)
{
    // No logind fake is started here, so the screen saver has to provide the lock.
    test::FakeScreenSaver* screenSaver = sessionServices.startScreenSaver();
    ASSERT_TRUE(screenSaver);

    auto lock = SleepInhibitor::inhibitSleep(QStringLiteral("Recording “Budget”"), system, session);
    ASSERT_TRUE(lock->isHeld());
    const auto holds = screenSaver->holds();
    ASSERT_EQ(holds.size(), 1);
    EXPECT_EQ(holds[0].reason, QStringLiteral("Recording “Budget”"));
    // The owner is the unique bus name of the connection handed in, which shows that the lock was
    // taken through that one.
    EXPECT_EQ(holds[0].owner, session.baseService());

    lock.reset();
    EXPECT_TRUE(waitUntil([&] { return screenSaver->holds().isEmpty(); }));
    // The count tells a cookie given back by a call from one that lapsed because its owner left
    // the bus.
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
    // logind takes a colon-separated list, so one lock covers both idling and sleep. Mode "block"
    // holds them off while the lock lives, where "delay" would only postpone them.
    EXPECT_EQ(inhibitors[0].what, QStringLiteral("idle:sleep"));
    EXPECT_EQ(inhibitors[0].mode, QStringLiteral("block"));
    EXPECT_EQ(inhibitors[0].why, QStringLiteral("Recording"));
    EXPECT_TRUE(screenSaver->holds().isEmpty()) << "one lock, from logind";
    // Only the lock's own copy keeps it: the reply's copies are gone.
    EXPECT_TRUE(waitUntil([&] { return !login1->isReleased(0); }));

    lock.reset();
    // logind has no call for giving a lock back: it ends when the last copy of its descriptor is
    // closed, so reset() has to close this one.
    EXPECT_TRUE(waitUntil([&] { return login1->isReleased(0); }));
}

TEST_F(SleepInhibitorTest, WithoutAnyServiceTheLockHoldsNothing)
{
    const auto lock = SleepInhibitor::inhibitSleep(QStringLiteral("Recording"), system, session);
    // The result is an object and not null even when no service answered; isHeld() tells the
    // difference.
    ASSERT_TRUE(lock);
    EXPECT_FALSE(lock->isHeld());
}

TEST_F(SleepInhibitorTest, AcquireAndReleaseAreIdempotent)
{
    test::FakeScreenSaver* screenSaver = sessionServices.startScreenSaver();
    ASSERT_TRUE(screenSaver);
    // The inhibitor object uses the process's buses: point the session bus at the private one.
    qputenv("DBUS_SESSION_BUS_ADDRESS", sessionBus.address().toUtf8());
    // No bus listens here, which leaves the screen saver as the one source. Both variables must be
    // set before the inhibitor is used, because Qt opens the process's buses once and keeps them.
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/vorlen-test-system-bus");
    {
        SleepInhibitor inhibitor;
        // Releasing with nothing held must not reach the service; the count of one call below
        // includes this.
        inhibitor.release();
        EXPECT_FALSE(inhibitor.isAcquired());
        inhibitor.acquire(QStringLiteral("Recording"));
        // A second acquire while holding adds no hold, so a single release is enough to end it.
        inhibitor.acquire(QStringLiteral("Recording again"));
        EXPECT_TRUE(inhibitor.isAcquired());
        EXPECT_EQ(screenSaver->holds().size(), 1);
        inhibitor.release();
        inhibitor.release();
        EXPECT_FALSE(inhibitor.isAcquired());
        EXPECT_TRUE(waitUntil([&] { return screenSaver->holds().isEmpty(); }));
        EXPECT_EQ(screenSaver->unInhibitCalls(), 1);
        // A released inhibitor can be used again, and this hold is left for the destructor to give
        // back.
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
    // Also stops when the probe has died early, so the next check fails at once and not after the
    // full 30 seconds.
    ASSERT_TRUE(waitUntil([&] { return probe.canReadLine() || probe.state() == QProcess::NotRunning; }));
    ASSERT_EQ(probe.readLine().trimmed(), "held");
    ASSERT_EQ(screenSaver->holds().size(), 1);
    // The hold belongs to the probe's own connection. Were it this process's connection, killing
    // the probe could not free it.
    EXPECT_NE(screenSaver->holds()[0].owner, session.baseService());

    probe.kill(); // SIGKILL: the probe gives nothing back itself
    ASSERT_TRUE(probe.waitForFinished(30000));
    EXPECT_TRUE(waitUntil([&] { return screenSaver->holds().isEmpty(); }));
    // No call came in, so the hold went because its owner dropped off the bus.
    EXPECT_EQ(screenSaver->unInhibitCalls(), 0);
}

} // namespace
} // namespace vorlen
