/*
 * Drives the shortcut registration through a grant, a declined session, a declined binding, a
 * missing portal and a dead bus, and checks the phase and signals it ends in. The fixture owns a
 * private bus and one connection to it; where a portal takes part, the test puts its host on that
 * bus first, then calls start(), then spins the event loop until a signal arrives. The host
 * answers from a thread of its own, so the test thread is free to wait. Key presses come from
 * host.activate() and return as toggleRequested when session and id match.
 */
#include "fake_global_shortcuts_portal.h"
#include "private_bus.h"
#include "vorlen_client/services/shortcuts/global_shortcut_portal.h"

#include <QDBusConnection>
#include <QSignalSpy>
#include <QTest>
#include <QUuid>
#include <gtest/gtest.h>
#include <memory>

namespace vorlen {
namespace {

// The registration against a stand-in portal on a private bus, as the app does it on the session
// bus.
class GlobalShortcutPortalTest : public ::testing::Test
{
protected:
    GlobalShortcutPortalTest()
        : connection(bus.connect(QStringLiteral("shortcut-app-") +
                                 QUuid::createUuid().toString(QUuid::WithoutBraces)))
    {}
    // The registration goes first because its end still needs the bus: it closes the portal
    // session there, as the first test checks. Dropping the connection earlier would leave it
    // nothing to send on.
    ~GlobalShortcutPortalTest() override
    {
        registration.reset();
        QDBusConnection::disconnectFromBus(connection.name());
    }

    GlobalShortcutPortal& start()
    {
        registration =
            std::make_unique<GlobalShortcutPortal>(connection, QStringLiteral("Start or stop recording"));
        registration->registerShortcut();
        return *registration;
    }

    test::PrivateBus bus;
    // Declared after the bus, since the constructor initialises it with bus.connect() and members
    // are built in declaration order.
    QDBusConnection connection;
    std::unique_ptr<GlobalShortcutPortal> registration;
};

TEST_F(GlobalShortcutPortalTest, BindsTheToggleAndAnswersOnlyItsOwnActivation)
{
    test::GlobalShortcutsPortalHost host(bus.address());
    ASSERT_NE(host.portal(), nullptr);
    GlobalShortcutPortal& portal = start();
    // The spies are attached after registerShortcut() has run, so the test relies on the outcome
    // being delivered by the event loop, which first turns in wait().
    QSignalSpy bound(&portal, &GlobalShortcutPortal::bound);
    QSignalSpy toggles(&portal, &GlobalShortcutPortal::toggleRequested);
    ASSERT_TRUE(bound.wait(30000));
    EXPECT_EQ(portal.phase(), GlobalShortcutPortal::Phase::Bound);
    EXPECT_EQ(portal.triggerDescription(), "Ctrl+Alt+R");

    ASSERT_EQ(host.portal()->sessions().size(), 1);
    const QString session = host.portal()->sessions().constFirst();
    const auto bindings = host.portal()->bindings();
    ASSERT_EQ(bindings.size(), 1);
    EXPECT_EQ(bindings.constFirst().session, session);
    EXPECT_EQ(bindings.constFirst().id, "toggle-recording");
    EXPECT_EQ(bindings.constFirst().description, "Start or stop recording");

    host.activate(session, QStringLiteral("toggle-recording"));
    ASSERT_TRUE(toggles.wait(30000));
    // Another application's session and a shortcut of ours it does not know: neither toggles. The
    // one connection keeps the order, so once the last toggle arrived the others were seen.
    host.activate(session + QStringLiteral("x"), QStringLiteral("toggle-recording"));
    host.activate(session, QStringLiteral("open-window"));
    host.activate(session, QStringLiteral("toggle-recording"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return toggles.count() >= 2; }, 30000));
    EXPECT_EQ(toggles.count(), 2);

    // Going away closes the session, so that the desktop drops the binding at once.
    registration.reset();
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return host.portal()->closedSessions() == QStringList{session}; }, 30000));
}

enum class Refusal { NoPortal, SessionDeclined, BindingDeclined };

class GlobalShortcutRefusalTest : public GlobalShortcutPortalTest,
                                  public ::testing::WithParamInterface<Refusal>
{};

TEST_P(GlobalShortcutRefusalTest, EndsUnavailableWithNothingBound)
{
    std::unique_ptr<test::GlobalShortcutsPortalHost> host;
    if (GetParam() != Refusal::NoPortal) {
        host = std::make_unique<test::GlobalShortcutsPortalHost>(bus.address());
        ASSERT_NE(host->portal(), nullptr);
        // Each parameter declines one step: SessionDeclined sets the answers 1 and 0, so the
        // attempt ends before a binding; BindingDeclined sets 0 and 1, so the session is granted
        // first. Both must be set before start(), or the default of 0 could be used.
        host->portal()->setSessionAnswer(GetParam() == Refusal::SessionDeclined ? 1 : 0);
        host->portal()->setBindAnswer(GetParam() == Refusal::BindingDeclined ? 1 : 0);
    }
    GlobalShortcutPortal& portal = start();
    QSignalSpy unavailable(&portal, &GlobalShortcutPortal::unavailable);
    QSignalSpy bound(&portal, &GlobalShortcutPortal::bound);
    // wait() reacts to a signal emitted while it runs, not to one already recorded, so the count
    // is looked at first.
    ASSERT_TRUE(unavailable.count() == 1 || unavailable.wait(30000));
    EXPECT_EQ(portal.phase(), GlobalShortcutPortal::Phase::Unavailable);
    EXPECT_EQ(bound.count(), 0);
    if (host && GetParam() == Refusal::SessionDeclined) {
        EXPECT_TRUE(host->portal()->bindings().isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(Refusals, GlobalShortcutRefusalTest,
                         ::testing::Values(Refusal::NoPortal, Refusal::SessionDeclined,
                                           Refusal::BindingDeclined),
                         [](const ::testing::TestParamInfo<Refusal>& info) {
                             switch (info.param) {
                             case Refusal::NoPortal:
                                 return "NoPortal";
                             case Refusal::SessionDeclined:
                                 return "SessionDeclined";
                             case Refusal::BindingDeclined:
                                 return "BindingDeclined";
                             }
                             // No enumerator gets here; it gives the function a value on the path
                             // after the switch.
                             return "Other";
                         });

TEST_F(GlobalShortcutPortalTest, WithoutABusNothingIsAsked)
{
    GlobalShortcutPortal portal(
        QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/vorlen-bus"),
                                      QStringLiteral("no-bus")),
        QStringLiteral("Start or stop recording"));
    // Attached before registerShortcut(), because this failure is reported from within that call:
    // the count is 1 with no event loop run in between.
    QSignalSpy unavailable(&portal, &GlobalShortcutPortal::unavailable);
    portal.registerShortcut();
    EXPECT_EQ(unavailable.count(), 1);
    EXPECT_EQ(portal.phase(), GlobalShortcutPortal::Phase::Unavailable);
    QDBusConnection::disconnectFromBus(QStringLiteral("no-bus"));
}

} // namespace
} // namespace vorlen
