/*
 * Checks when the end of a meeting's processing becomes a desktop notification and what choosing
 * that notification does. Most of the flow starts with a meeting created over the server's HTTP
 * interface, whose id goes to the notifier through watch(); the server's test hook then ends the
 * processing, and the notifier's polling finds the change and posts over the private bus. Choices
 * travel the other way, from invokeAction() over the bus to the open handler, which fills opened.
 * The waits spin the event loop, so polling and bus signals go on meanwhile.
 */
#include "app_test_fixture.h"
#include "fake_desktop_services.h"
#include "private_bus.h"
#include "quiet_tcp_peer.h"
#include "vorlen_api_client/vorlen_api_client.h"
#include "vorlen_client/framework/provider_container.h"
#include "vorlen_client/l10n/vorlen_l10n.h"
#include "vorlen_client/providers/api_client_provider.h"
#include "vorlen_client/services/desktop/processing_notifier.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QMainWindow>
#include <QTest>
#include <QUuid>
#include <nlohmann/json.hpp>
#include <ostream>

namespace vorlen {
namespace {

// The notifier against the reference server, posting to a fake notification service on a private
// bus. The server's test hook ends a meeting's processing when the test says so.
class ProcessingNotifierTest : public test::AppTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(bus.isRunning());
        ASSERT_TRUE(notifications);
        token = signIn(*container, "notify@example.test").toStdString();
        notifier = std::make_unique<ProcessingNotifier>(*container, connection);
        notifier->setPollInterval(50);
        notifier->setOpenHandler([this](const QString& location) { opened.append(location); });
    }
    ~ProcessingNotifierTest() override
    {
        // Reset by hand because the connection is closed in this body, before the members are
        // destroyed; the notifier would otherwise outlive the connection it posts on.
        notifier.reset();
        QDBusConnection::disconnectFromBus(connection.name());
    }

    QString createMeeting(const std::string& name)
    {
        const auto reply = m_server.call("POST", "/v1/meetings", token,
                                         nlohmann::json{{"displayName", name},
                                                        {"folderId", nullptr},
                                                        {"includeCamera", false},
                                                        {"includeSystemAudio", false}});
        return QString::fromStdString(reply.body["id"].get<std::string>());
    }
    void finishProcessing(const QString& id, const char* status)
    {
        const auto reply = m_server.call("POST", "/__test/process/" + id.toStdString() + "/complete", {},
                                         nlohmann::json{{"status", status}});
        ASSERT_EQ(reply.status, 200) << reply.raw;
    }
    // Everything the notifier sent before this returns has reached the fake (one connection keeps
    // its order).
    void roundTrip()
    {
        const QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
            QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("GetCapabilities"));
        // Lets a test assert that nothing more was posted without sleeping. An error reply would
        // mean that the fake did not answer, and then the order proves nothing.
        ASSERT_EQ(connection.call(call).type(), QDBusMessage::ReplyMessage);
    }

    // Initialisers run in declaration order, so the bus must come first: services takes its
    // address and connection is opened on it, while notifications is taken from services.
    test::PrivateBus bus;
    test::FakeServiceHost services{bus.address()};
    test::FakeNotifications* notifications = services.startNotifications();
    QDBusConnection connection =
        bus.connect(QStringLiteral("notifier-") + QUuid::createUuid().toString(QUuid::WithoutBraces));
    std::unique_ptr<ProviderContainer> container = makeContainer();
    std::unique_ptr<ProcessingNotifier> notifier;
    std::string token;
    QStringList opened;
};

struct EndCase
{
    const char* name;
    const char* status;
    const char* title; // empty: the notifier takes the server's name
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in failures instead
// of the raw bytes of the struct.
void PrintTo(const EndCase& value, std::ostream* out)
{
    *out << value.name;
}

class ProcessingEndTest : public ProcessingNotifierTest, public ::testing::WithParamInterface<EndCase>
{};

TEST_P(ProcessingEndTest, InTheBackgroundTheEndIsPostedWithTheMeetingsTitle)
{
    const QString id = createMeeting("Budget from the server");
    notifier->watch(id, QString::fromUtf8(GetParam().title));
    ASSERT_TRUE(notifier->isWatching(id));
    finishProcessing(id, GetParam().status);

    ASSERT_TRUE(test::waitUntil([&] { return !notifications->posted().isEmpty(); }));
    EXPECT_FALSE(notifier->isWatching(id));
    const auto posted = notifications->posted().constFirst();
    // An empty title, as in the third case, makes the expected summary fall back to the name the
    // meeting was created with, "Budget from the server". The other cases expect "Budget review",
    // although the server's name differs.
    const QString title =
        *GetParam().title ? QString::fromUtf8(GetParam().title) : QStringLiteral("Budget from the server");
    const bool ready = QByteArray(GetParam().status) == "ready";
    EXPECT_EQ(posted.summary, ready ? l10n().notifyMeetingReady(title) : l10n().notifyMeetingFailed(title));
    EXPECT_EQ(posted.appName, QStringLiteral("se.vorlen.Vorlen"));
    EXPECT_EQ(posted.hints.value(QStringLiteral("desktop-entry")).toString(),
              QStringLiteral("se.vorlen.Vorlen"));
    const QString open = l10n().notifyOpenMeeting();
    // The list alternates key and label, as desktop notifications define it: "default" with the
    // open label, then "open" with the same label. By convention "default" is sent when the
    // notification itself is clicked.
    EXPECT_EQ(posted.actions, (QStringList{QStringLiteral("default"), open, QStringLiteral("open"), open}));
    roundTrip();
    EXPECT_EQ(notifications->posted().size(), 1) << "once per meeting";
}

INSTANTIATE_TEST_SUITE_P(Ends, ProcessingEndTest,
                         ::testing::Values(EndCase{"Ready", "ready", "Budget review"},
                                           EndCase{"Failed", "error", "Budget review"},
                                           EndCase{"ReadyWithTheServersName", "ready", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProcessingNotifierTest, InTheForegroundNothingIsPosted)
{
    QMainWindow window;
    window.show();
    window.activateWindow();
    // Without an active window the notifier would take the app to be in the background and post,
    // so the test stops here if activation fails.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    const QString id = createMeeting("Standup");
    notifier->watch(id, QStringLiteral("Standup"));
    finishProcessing(id, "ready");

    // With nothing posted there is no notification to wait for; the end of the watch shows that
    // the notifier has seen the result.
    ASSERT_TRUE(test::waitUntil([&] { return !notifier->isWatching(id); }));
    roundTrip();
    EXPECT_TRUE(notifications->posted().isEmpty());
}

TEST_F(ProcessingNotifierTest, AMeetingStillProcessingIsNotPosted)
{
    const QString waiting = createMeeting("Still processing");
    const QString done = createMeeting("Done");
    notifier->watch(waiting, QStringLiteral("Still processing"));
    notifier->watch(done, QStringLiteral("Done"));
    finishProcessing(done, "ready");

    ASSERT_TRUE(test::waitUntil([&] { return !notifications->posted().isEmpty(); }));
    EXPECT_TRUE(notifier->isWatching(waiting));
    EXPECT_EQ(notifications->posted().constFirst().summary,
              l10n().notifyMeetingReady(QStringLiteral("Done")));
}

class ChoiceTest : public ProcessingNotifierTest, public ::testing::WithParamInterface<const char*>
{};

TEST_P(ChoiceTest, ChoosingTheNotificationOpensTheReviewAndRaisesTheWindow)
{
    QMainWindow window;
    // Starts minimised, so that the end counts as background and raising the window has an effect
    // to check.
    window.showMinimized();
    const QString id = createMeeting("Retro");
    notifier->watch(id, QStringLiteral("Retro"));
    finishProcessing(id, "ready");
    ASSERT_TRUE(test::waitUntil([&] { return !notifications->posted().isEmpty(); }));

    // A notification of some other program, or a key we did not offer, changes nothing.
    services.invokeAction(notifications->posted().constFirst().id + 100, QStringLiteral("default"));
    services.invokeAction(notifications->posted().constFirst().id, QStringLiteral("dismiss"));
    services.invokeAction(notifications->posted().constFirst().id, QString::fromUtf8(GetParam()));

    ASSERT_TRUE(test::waitUntil([&] { return !opened.isEmpty(); }));
    EXPECT_EQ(opened, QStringList{QStringLiteral("/review/") + id});
    EXPECT_FALSE(window.isMinimized());
    EXPECT_TRUE(window.isVisible());
}

// A server that takes the connection and never answers: each round ends at the client's
// time-out and the next round asks again, the meeting still watched.
TEST_F(ProcessingNotifierTest, ARoundWithoutAnAnswerEndsAndTheNextRoundAsksAgain)
{
    using namespace std::chrono_literals;
    test::QuietTcpPeer peer;
    // Switched after SetUp(), which needed the reference server to sign in. No meeting "m-silent"
    // has to exist, as the peer does not answer for it anyway.
    container->read(apiBaseUrlProvider).set(peer.baseUrl());
    apiClient(*container).setTimeouts({200ms, 200ms});
    notifier->watch(QStringLiteral("m-silent"), QStringLiteral("Silent"));

    // A third request means that two earlier rounds have ended by time-out. With 200 ms time-outs
    // and a 50 ms interval that takes around half a second.
    ASSERT_TRUE(test::waitUntil([&] { return peer.requests() >= 3; })) << "rounds asked: " << peer.requests();
    EXPECT_TRUE(notifier->isWatching(QStringLiteral("m-silent")));
    EXPECT_TRUE(notifications->posted().isEmpty());
}

// Runs the choice test once for each key the notification offers, since both must lead to the same
// review.
INSTANTIATE_TEST_SUITE_P(Keys, ChoiceTest, ::testing::Values("default", "open"));

} // namespace
} // namespace vorlen
