// The account drawer, its plan card, connections and settings dialogs against the reference server.

#include "app_test_fixture.h"
#include "fake_browser.h"
#include "vorlen_client/account/account_plan_card.h"
#include "vorlen_client/account/account_usage_provider.h"
#include "vorlen_client/account/app_profile_drawer.h"
#include "vorlen_client/account/app_settings_dialog.h"
#include "vorlen_client/account/google_connection_row.h"
#include "vorlen_client/account/initials.h"
#include "vorlen_client/account/plan_card_body.h"
#include "vorlen_client/account/profile_connections_section.h"
#include "vorlen_client/account/profile_settings_dialog.h"
#include "vorlen_client/app_router.h"
#include "vorlen_client/app_settings_providers.h"
#include "vorlen_client/framework/provider_container.h"
#include "vorlen_client/framework/router/router.h"
#include "vorlen_client/l10n/locale_controller.h"
#include "vorlen_client/l10n/vorlen_l10n.h"
#include "vorlen_client/library/meetings_provider.h"
#include "vorlen_client/providers/auth_providers.h"
#include "vorlen_client/providers/message_bar.h"
#include "vorlen_client/screens/home/home_screen.h"
#include "vorlen_client/shell/desktop_app_shell.h"
#include "vorlen_client/theme/theme_mode_controller.h"
#include "vorlen_client/widgets/toggle_switch.h"
#include "vorlen_models/google_status.h"
#include "vorlen_models/user.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QUrl>
#include <httplib.h>
#include <nlohmann/json.hpp>

namespace vorlen::test {

namespace {

using nlohmann::json;

// Both inputs and the expected result are UTF-8 text, as one of the names starts with a letter
// outside ASCII.
struct InitialsCase
{
    const char* name;
    const char* email;
    const char* initials;
};

class Initials : public ::testing::TestWithParam<InitialsCase>
{};

TEST_P(Initials, FromNameOrEmail)
{
    User user;
    user.name = QString::fromUtf8(GetParam().name);
    user.email = QString::fromUtf8(GetParam().email);
    EXPECT_EQ(initials(user), QString::fromUtf8(GetParam().initials));
}

// The first letters of the first and last words count, so "ada byron lovelace" gives AL and a
// single word gives one letter. A name of blanks falls back to the email, "zed@x" giving Z, and
// with neither there is a question mark. Upper-casing also covers letters such as é.
INSTANTIATE_TEST_SUITE_P(Cases, Initials,
                         ::testing::Values(InitialsCase{"ada lovelace", "a@x", "AL"},
                                           InitialsCase{"  ada   byron \t lovelace  ", "a@x", "AL"},
                                           InitialsCase{"cher", "c@x", "C"},
                                           InitialsCase{"   ", "zed@x", "Z"}, InitialsCase{"", "", "?"},
                                           InitialsCase{"émile zola", "", "ÉZ"}));

// No user at all looks the same as a user whose name and email are both empty.
TEST(InitialsNoUser, IsAQuestionMark)
{
    EXPECT_EQ(initials(std::nullopt), u"?");
}

// Tests sign in first, inject the server answers they need, and only then open the drawer, because
// opening it is what starts its requests. The session token is kept so that a test can ask the
// server directly, past the app's own state.
class AccountDrawerTest : public AppTest
{
protected:
    AccountDrawerTest() : m_container(makeContainer()) {}
    ~AccountDrawerTest() override { m_container.reset(); }

    void signInOwner() { m_token = signIn(*m_container, "owner@example.test").toStdString(); }
    // A subaccount exists only under an owner, so one signs up first and adds the member. The
    // member then logs in over plain HTTP, and the two auth providers are filled by hand with what
    // the app would otherwise hold after a sign-in.
    void signInMember()
    {
        const std::string owner = m_server.signUp("boss@example.test");
        m_server.call(
            "POST", "/v1/team/members", owner,
            json{{"email", "member@example.test"}, {"name", "Team Member"}, {"password", "password123"}});
        m_token = m_server
                      .call("POST", "/v1/auth/login", {},
                            json{{"email", "member@example.test"}, {"password", "password123"}})
                      .body["token"];
        const DevServer::Reply me = m_server.call("GET", "/v1/auth/me", m_token);
        // Parsed again from the raw text because the model is read from an ordered_json, not from
        // the plain json of the reply's body.
        m_container->read(authUserProvider).set(User::fromJson(nlohmann::ordered_json::parse(me.raw)));
        m_container->read(authTokenProvider).set(QString::fromStdString(m_token));
    }
    // The rule must be in place before the request it is meant for. Tests that want a later
    // attempt to reach the real server leave the count out; those that need the same answer
    // throughout pass -1. The ASSERT leaves only this helper, so a refused rule marks the test as
    // failed but the test goes on.
    void fault(const json& injected)
    {
        ASSERT_EQ(m_server.call("POST", "/__test/faults", {}, injected).status, 201);
    }

    // The home screen's drawer, opened.
    AppProfileDrawer& drawer()
    {
        Router& router = m_container->read(appRouterProvider).router();
        router.view()->resize(1200, 800);
        router.view()->show();
        auto* home = dynamic_cast<HomeScreen*>(router.currentPage());
        EXPECT_NE(home, nullptr);
        home->shell()->openEndDrawer();
        auto* drawer = dynamic_cast<AppProfileDrawer*>(home->shell()->endDrawer());
        // The drawer object is there before its content is, so the content is awaited before any
        // child is looked up.
        EXPECT_TRUE(waitUntil([&] { return drawer->content() != nullptr; }));
        return *drawer;
    }
    // Opens the drawer as well, so a test calls this in place of drawer(). The short interval has
    // to be set before the row is clicked; with it, a full run of polls fits into a test's wait.
    ProfileConnectionsSection& connections()
    {
        ProfileConnectionsSection* section = drawer().connectionsSection();
        section->setPollInterval(1);
        return *section;
    }
    // A missing label gives a marker rather than an empty string, so a test that expects empty
    // text, as the guest's email does, cannot pass because the label is gone.
    QString text(QWidget& parent, const char* name)
    {
        auto* label = parent.findChild<QLabel*>(QString::fromLatin1(name));
        return label ? label->text() : QStringLiteral("<none>");
    }
    // The bar keeps its last text. A test that waits for a new message, or expects none, first
    // clears it with an empty one.
    QString message() { return m_container->read(messageBarProvider).text(); }
    // Asks the server itself, so a test can compare what the row shows with what is really stored.
    json googleStatus() { return m_server.call("GET", "/v1/google/status", m_token).body; }

    std::unique_ptr<ProviderContainer> m_container;
    std::string m_token;
};

TEST_F(AccountDrawerTest, ShowsTheOwnerWithPlanUsageAndTeamRow)
{
    signInOwner();
    AppProfileDrawer& shown = drawer();
    EXPECT_EQ(text(shown, "profileInitials"), u"TU");
    EXPECT_EQ(text(shown, "profileName"), u"Test User");
    EXPECT_EQ(text(shown, "profileEmail"), u"owner@example.test");
    EXPECT_NE(shown.findChild<QWidget*>(QStringLiteral("drawerTeam")), nullptr);
    PlanCardBody* body = shown.planCard()->body();
    // The card's body shows only once the usage has arrived. Visibility is asked relative to the
    // card, so it doesn't depend on whether the windows around it are on screen.
    ASSERT_TRUE(waitUntil([&] { return body->isVisibleTo(shown.planCard()); }));
    EXPECT_EQ(body->planName(), u"Free");
    EXPECT_EQ(body->usageLines(),
              (QStringList{"Recording: 0 / 300 min", "AI requests: 0 / 100", "Team members: 0 / 3"}));

    // "Team" leads to team management and closes the drawer.
    QTest::mouseClick(shown.findChild<QAbstractButton*>(QStringLiteral("drawerTeam")), Qt::LeftButton);
    Router& router = m_container->read(appRouterProvider).router();
    // The route changes some time after the click, so the location is awaited and not read at
    // once.
    ASSERT_TRUE(waitUntil([&] { return router.location() == u"/teams"; }));
}

TEST_F(AccountDrawerTest, ASubaccountHasNoTeamRowNorTeamUsage)
{
    signInMember();
    AppProfileDrawer& shown = drawer();
    EXPECT_EQ(text(shown, "profileInitials"), u"TM");
    EXPECT_EQ(shown.findChild<QWidget*>(QStringLiteral("drawerTeam")), nullptr);
    EXPECT_NE(shown.findChild<QWidget*>(QStringLiteral("drawerProfileSettings")), nullptr);
    PlanCardBody* body = shown.planCard()->body();
    ASSERT_TRUE(waitUntil([&] { return body->isVisibleTo(shown.planCard()); }));
    // An owner gets three lines; the one about team members is left out here.
    EXPECT_EQ(body->usageLines().size(), 2);
}

TEST_F(AccountDrawerTest, NobodySignedInIsAGuestWhoMustSignInToConnect)
{
    FakeBrowser browser(m_server);
    // With nobody signed in the drawer is built on its own, with an empty router, instead of being
    // opened from the home screen.
    Router router({}, {});
    AppProfileDrawer shown(*m_container, router);
    shown.show();
    ASSERT_NE(shown.content(), nullptr);
    EXPECT_EQ(text(shown, "profileInitials"), u"?");
    EXPECT_EQ(text(shown, "profileName"), l10n().guest());
    EXPECT_EQ(text(shown, "profileEmail"), QString());
    // The team row goes away for a subaccount, not for the lack of a user, so a guest still has
    // it.
    EXPECT_NE(shown.findChild<QWidget*>(QStringLiteral("drawerTeam")), nullptr);

    shown.connectionsSection()->row()->click();
    // Read straight after the click: the refusal comes before any request is made.
    EXPECT_EQ(message(), l10n().signInRequired());
    EXPECT_FALSE(shown.connectionsSection()->isBusy());
    // Gives a browser call that was merely put off the time to happen, so that the empty list
    // below means something.
    QTest::qWait(20);
    EXPECT_TRUE(browser.opened.isEmpty());
}

// The body is the server's answer as JSON text; the plan and the lines are what the card should
// print for it.
struct UsageCase
{
    const char* body;
    const char* plan;
    QStringList lines;
};

// Takes the parameter through WithParamInterface because the fixture already is a GoogleTest test;
// TestWithParam would bring in that base class a second time.
class PlanCardTest : public AccountDrawerTest, public ::testing::WithParamInterface<UsageCase>
{};

TEST_P(PlanCardTest, PrintsTheServersNumbers)
{
    signInOwner();
    // Injected before the drawer opens, and for every request, so the real usage numbers never
    // show up in between.
    fault({{"method", "GET"},
           {"path", "^/v1/account/usage$"},
           {"status", 200},
           {"body", json::parse(GetParam().body)},
           {"count", -1}});
    AppProfileDrawer& shown = drawer();
    PlanCardBody* body = shown.planCard()->body();
    ASSERT_TRUE(waitUntil([&] { return body->isVisibleTo(shown.planCard()); }));
    EXPECT_EQ(body->planName(), QString::fromUtf8(GetParam().plan));
    EXPECT_EQ(body->usageLines(), GetParam().lines);
}

// The first case has a blank plan name, which prints as Free, and limits of zero, which print as
// they are. The second has a count sent as the string "299", which reads as a number, and a plan
// name whose outer spaces are dropped.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlanCardTest,
    ::testing::Values(
        UsageCase{
            R"({"recordingMinutesUsed":0,"aiRequestsUsed":0,"recordingMinutesLimit":0,"aiRequestsLimit":0,)"
            R"("subaccountLimit":0,"subaccountCount":0,"planName":"   "})",
            "Free",
            {"Recording: 0 / 0 min", "AI requests: 0 / 0", "Team members: 0 / 0"}},
        UsageCase{R"({"recordingMinutesUsed":"299","aiRequestsUsed":99,"recordingMinutesLimit":300,)"
                  R"("aiRequestsLimit":100,"subaccountLimit":3,"subaccountCount":2,"planName":" Pro "})",
                  "Pro",
                  {"Recording: 299 / 300 min", "AI requests: 99 / 100", "Team members: 2 / 3"}}));

TEST_F(AccountDrawerTest, AFailedUsageRequestHidesThePlanCard)
{
    signInOwner();
    fault({{"method", "GET"}, {"path", "^/v1/account/usage$"}, {"status", 500}, {"count", -1}});
    AppProfileDrawer& shown = drawer();
    // Waits for the provider to hold the error. Before that the body would be hidden simply
    // because nothing had arrived yet, and the checks below would prove little.
    ASSERT_TRUE(waitUntil([&] { return m_container->read(accountUsageProvider).state().hasError(); }));
    EXPECT_FALSE(shown.planCard()->body()->isVisibleTo(shown.planCard()));
    // The progress part must go too, or a failed request would look like one still under way.
    EXPECT_FALSE(shown.planCard()->progress()->isVisibleTo(shown.planCard()));
}

TEST_F(AccountDrawerTest, ProfileSettingsSaveTheTrimmedNameAndKeepTheDialogOnFailure)
{
    signInOwner();
    AppProfileDrawer& shown = drawer();
    QTest::mouseClick(shown.findChild<QAbstractButton*>(QStringLiteral("drawerProfileSettings")),
                      Qt::LeftButton);
    Router& router = m_container->read(appRouterProvider).router();
    ProfileSettingsDialog* dialog = nullptr;
    // The dialog turns up under the router's view some time after the click; the condition stores
    // the pointer as it looks for it.
    ASSERT_TRUE(
        waitUntil([&] { return (dialog = router.view()->findChild<ProfileSettingsDialog*>()) != nullptr; }));
    EXPECT_EQ(dialog->nameField()->text(), u"Test User");
    EXPECT_EQ(text(*dialog, "profileEmail"), u"owner@example.test");

    // A name of nothing but blanks is not sent: saving never starts and the dialog stays open.
    dialog->nameField()->setText(QStringLiteral("    "));
    dialog->save();
    EXPECT_FALSE(dialog->isSaving());
    EXPECT_TRUE(dialog->isVisible());

    // Has no count, so it spoils only the first save; the second one below reaches the server.
    fault({{"method", "PATCH"}, {"path", "^/v1/auth/me$"}, {"status", 500}});
    dialog->nameField()->setText(QStringLiteral("  Renamed Person "));
    QTest::keyClick(dialog->nameField(), Qt::Key_Return);
    // Return starts the save before the key event is over, and the button is disabled meanwhile so
    // that it cannot be started twice.
    EXPECT_TRUE(dialog->isSaving());
    EXPECT_FALSE(dialog->saveButton()->isEnabled());
    ASSERT_TRUE(waitUntil([&] { return !dialog->isSaving(); }));
    EXPECT_EQ(message(), l10n().profileUpdateFailed());
    EXPECT_TRUE(dialog->isVisible());
    // The field keeps the text as typed, spaces included. Trimming applies to what is sent, so the
    // user can try again with nothing lost.
    EXPECT_EQ(dialog->nameField()->text(), u"  Renamed Person ");

    // Closing may delete the dialog, so from here on it is watched through a pointer that turns
    // null by itself. The wait accepts either a hidden or a deleted dialog.
    QPointer<ProfileSettingsDialog> watched(dialog);
    dialog->saveButton()->click();
    ASSERT_TRUE(waitUntil([&] { return watched.isNull() || !watched->isVisible(); }));
    EXPECT_EQ(message(), l10n().profileUpdated());
    EXPECT_EQ(m_container->read(authUserProvider).value()->name, u"Renamed Person");
    // The provider could hold the new name without the server having stored it, so both are
    // checked.
    EXPECT_EQ(m_server.call("GET", "/v1/auth/me", m_token).body["name"], "Renamed Person");
}

TEST_F(AccountDrawerTest, AppSettingsApplyAndRelabelAtOnce)
{
    signInOwner();
    AppProfileDrawer& shown = drawer();
    QTest::mouseClick(shown.findChild<QAbstractButton*>(QStringLiteral("drawerAppSettings")), Qt::LeftButton);
    Router& router = m_container->read(appRouterProvider).router();
    AppSettingsDialog* dialog = nullptr;
    ASSERT_TRUE(
        waitUntil([&] { return (dialog = router.view()->findChild<AppSettingsDialog*>()) != nullptr; }));
    EXPECT_EQ(dialog->closeButton()->text(), u"Close");

    // The expected texts come from a separate set of translations, which doesn't depend on the
    // language the app is in at the moment.
    const VorlenL10n swedish = VorlenL10n::of(QLocale(QStringLiteral("sv")));
    dialog->languageBox()->setCurrentIndex(1);
    // Setting the index from code does not emit this signal, while a user's pick does, so it is
    // sent by hand.
    emit dialog->languageBox()->activated(1);
    EXPECT_EQ(m_container->read(localeProvider).locale().language(), QLocale::Swedish);
    // The locale itself changes at once, but the texts may follow later, so only they are awaited.
    ASSERT_TRUE(waitUntil([&] { return dialog->closeButton()->text() == swedish.close(); }));
    EXPECT_EQ(dialog->windowTitle(), swedish.appSettings());
    EXPECT_EQ(dialog->languageBox()->itemText(1), swedish.swedish());

    // The starting theme is not assumed: the test flips whatever it finds and compares with that.
    const bool wasDark = m_container->read(themeModeProvider).themeMode() == ThemeMode::dark;
    dialog->darkThemeSwitch()->click();
    EXPECT_EQ(m_container->read(themeModeProvider).themeMode() == ThemeMode::dark, !wasDark);
    EXPECT_EQ(dialog->darkThemeSwitch()->isChecked(), !wasDark);
    // The icon stands for the theme now in force: after leaving dark it is light_mode.
    EXPECT_EQ(text(*dialog, "themeIcon"), wasDark ? u"light_mode" : u"dark_mode");
    dialog->closeButton()->click();
}

TEST_F(AccountDrawerTest, AppSettingsFollowChangesMadeWithoutAClick)
{
    signInOwner();
    AppProfileDrawer& shown = drawer();
    QTest::mouseClick(shown.findChild<QAbstractButton*>(QStringLiteral("drawerAppSettings")), Qt::LeftButton);
    Router& router = m_container->read(appRouterProvider).router();
    AppSettingsDialog* dialog = nullptr;
    ASSERT_TRUE(
        waitUntil([&] { return (dialog = router.view()->findChild<AppSettingsDialog*>()) != nullptr; }));

    // A screen reader picks an item of the box's list: the current index changes, nothing is activated.
    dialog->languageBox()->setCurrentIndex(1);
    EXPECT_EQ(m_container->read(localeProvider).locale().language(), QLocale::Swedish);

    const bool wasDark = m_container->read(themeModeProvider).themeMode() == ThemeMode::dark;
    // Changes the switch without a mouse click, so a theme that listened for clicks alone would
    // stay as it was.
    toggleAsAssistiveTechnology(dialog->darkThemeSwitch());
    EXPECT_EQ(m_container->read(themeModeProvider).themeMode() == ThemeMode::dark, !wasDark);
    EXPECT_EQ(dialog->darkThemeSwitch()->isChecked(), !wasDark);
    // A second toggle has to lead back, which shows that the theme follows the switch's state both
    // ways.
    toggleAsAssistiveTechnology(dialog->darkThemeSwitch());
    EXPECT_EQ(m_container->read(themeModeProvider).themeMode() == ThemeMode::dark, wasDark);
    dialog->closeButton()->click();
}

TEST_F(AccountDrawerTest, ConnectingGoogleOpensAOneTimeAddressAndPollsUntilConnected)
{
    signInOwner();
    FakeBrowser browser(m_server);
    // Makes the fake browser give consent as this account, whose address then appears in the row's
    // title.
    browser.consentAs = "me@gmail.test";
    ProfileConnectionsSection& section = connections();
    // The hint appears once the row knows that no account is connected, so the click starts from a
    // settled state.
    ASSERT_TRUE(waitUntil([&] { return section.row()->subtitle() == l10n().googleConnectHint(); }));
    EXPECT_EQ(section.row()->title(), l10n().connectGoogle());
    EXPECT_FALSE(section.disconnectButton()->isVisibleTo(&section));

    section.row()->click();
    ASSERT_TRUE(waitUntil([&] { return !section.isBusy() && !section.isPolling(); }));
    ASSERT_EQ(browser.opened.size(), 1);
    // The address carries a one-time code in place of the session token, which the next check
    // makes sure of.
    EXPECT_TRUE(browser.opened[0].contains(u"/v1/google/auth/code/"));
    EXPECT_FALSE(browser.opened[0].contains(QString::fromStdString(m_token)));
    EXPECT_GE(section.pollsMade(), 1);
    // Staying below the limit shows that polling stopped because the account was connected, not
    // because it gave up.
    EXPECT_LT(section.pollsMade(), ProfileConnectionsSection::maxPolls);
    EXPECT_EQ(section.row()->title(), u"Google connected (me@gmail.test)");
    EXPECT_EQ(section.row()->subtitle(), l10n().googleReconnectHint());
    EXPECT_TRUE(section.disconnectButton()->isVisibleTo(&section));

    // Cancelling the question changes nothing; confirming disconnects.
    section.disconnectButton()->click();
    // The question is awaited after each click on the button, as it need not be there yet when the
    // click returns.
    ASSERT_TRUE(waitUntil([&] { return section.disconnectDialog() != nullptr; }));
    section.disconnectDialog()->findChild<QPushButton*>(QStringLiteral("disconnectGoogleCancel"))->click();
    // Leaves time for a stray disconnect request to go out before the server is asked for its
    // state.
    QTest::qWait(20);
    EXPECT_FALSE(section.isBusy());
    EXPECT_EQ(googleStatus()["connected"], true);

    section.disconnectButton()->click();
    ASSERT_TRUE(waitUntil([&] { return section.disconnectDialog() != nullptr; }));
    section.disconnectDialog()->findChild<QPushButton*>(QStringLiteral("disconnectGoogleConfirm"))->click();
    ASSERT_TRUE(waitUntil([&] { return section.row()->title() == l10n().connectGoogle(); }));
    EXPECT_FALSE(section.isBusy());
    EXPECT_EQ(googleStatus()["connected"], false);
}

TEST_F(AccountDrawerTest, WithoutConsentThePollGivesUpQuietlyAfterThirtyRequests)
{
    signInOwner();
    FakeBrowser browser(m_server);
    // The browser has no account to consent with here, so the server's status never turns to
    // connected.
    ProfileConnectionsSection& section = connections();
    // Empties the bar so that the check at the end shows that giving up added no message.
    m_container->read(messageBarProvider).show(QString());
    section.row()->click();
    // Polling is also off before the first poll, so the count has to be above zero as well;
    // otherwise the wait could end at once.
    ASSERT_TRUE(waitUntil([&] { return section.pollsMade() > 0 && !section.isPolling(); }));
    EXPECT_EQ(section.pollsMade(), ProfileConnectionsSection::maxPolls);
    EXPECT_EQ(browser.opened.size(), 1);
    EXPECT_EQ(message(), QString());
    EXPECT_EQ(section.row()->title(), l10n().connectGoogle());
}

// One answer to the request for a consent address. A null body means that none is injected and
// only the status is set.
struct ConsentAnswer
{
    const char* name;
    int status;
    json body;
    bool unsupported; // the message says the server cannot connect Google from here
};

void PrintTo(const ConsentAnswer& value, std::ostream* out)
{
    *out << value.name;
}

class GoogleConsentAnswerTest : public AccountDrawerTest, public ::testing::WithParamInterface<ConsentAnswer>
{};

// Whatever the server answers in place of a one-time address, the session token never goes to
// the browser, and the user is told why nothing opened.
TEST_P(GoogleConsentAnswerTest, TheBrowserNeverGetsTheSessionToken)
{
    signInOwner();
    FakeBrowser browser(m_server);
    browser.consentAs = "old@gmail.test";
    json injected = {
        {"method", "POST"}, {"path", "^/v1/google/auth/session$"}, {"status", GetParam().status}};
    // The key is left out altogether for a null body, because a body of null would be an answer of
    // its own.
    if (!GetParam().body.is_null())
        injected["body"] = GetParam().body;
    fault(injected);
    ProfileConnectionsSection& section = connections();
    m_container->read(messageBarProvider).show(QString());
    section.row()->click();

    // Waits for both, since the row must be idle again as well as the message shown before the
    // state is checked.
    ASSERT_TRUE(waitUntil([&] { return !message().isEmpty() && !section.isBusy(); }));
    // Passes on an empty list, which the next check demands. It comes first so that, if something
    // did open, the report also says whether the token was in it.
    for (const QString& address : browser.opened)
        EXPECT_FALSE(address.contains(QString::fromStdString(m_token))) << address.toStdString();
    EXPECT_TRUE(browser.opened.isEmpty());
    EXPECT_FALSE(section.isPolling());
    if (GetParam().unsupported)
        EXPECT_EQ(message(), l10n().googleConnectUnsupported());
    else
        EXPECT_NE(message(), l10n().googleConnectUnsupported());
    EXPECT_EQ(section.row()->title(), l10n().connectGoogle());
}

// A 404, a 405 and an empty address all count as a server that cannot connect Google. An object
// with no address in it, a 500 and a 401 are failures of another sort and must not give that
// message.
INSTANTIATE_TEST_SUITE_P(Answers, GoogleConsentAnswerTest,
                         ::testing::Values(ConsentAnswer{"NoConsentAddress", 404, nullptr, true},
                                           ConsentAnswer{"NotAllowed", 405, nullptr, true},
                                           ConsentAnswer{"EmptyAddress", 200, json{{"url", ""}}, true},
                                           ConsentAnswer{"EmptyObject", 200, json::object(), false},
                                           ConsentAnswer{"ErrorStatus", 500, nullptr, false},
                                           ConsentAnswer{"Unauthorized", 401, nullptr, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AccountDrawerTest, OnlyWebAddressesGoToTheBrowserAndFailuresAreSaid)
{
    signInOwner();
    FakeBrowser browser(m_server);
    // A successful answer with an address that isn't for the web: it has to be turned down before
    // it gets to the browser.
    fault({{"method", "POST"},
           {"path", "^/v1/google/auth/session$"},
           {"status", 200},
           {"body", {{"url", "file:///etc/passwd"}}}});
    ProfileConnectionsSection& section = connections();
    section.row()->click();
    ASSERT_TRUE(waitUntil([&] { return !message().isEmpty(); }));
    EXPECT_EQ(message(), l10n().browserOpenFailed());
    EXPECT_FALSE(section.isBusy());
    EXPECT_FALSE(section.isPolling());
    EXPECT_TRUE(browser.opened.isEmpty());

    fault({{"method", "POST"}, {"path", "^/v1/google/auth/session$"}, {"status", 500}});
    // The first failure's message is still in the bar; left there, it would end the next wait at
    // once.
    m_container->read(messageBarProvider).show(QString());
    section.row()->click();
    ASSERT_TRUE(waitUntil([&] { return !message().isEmpty(); }));
    // The text comes from the server's own error answer, so the user sees the server's reason
    // here.
    EXPECT_EQ(message(), u"Injected failure");
    EXPECT_TRUE(browser.opened.isEmpty());
}

TEST_F(AccountDrawerTest, NeitherAddressNorTokenIsWrittenAnywhere)
{
    // One second early, because a file's time may be coarser than the clock and a file written
    // right away could seem older than the test.
    const QDateTime started = QDateTime::currentDateTime().addSecs(-1);
    signInOwner();
    FakeBrowser browser(m_server);
    browser.consentAs = "me@gmail.test";
    ProfileConnectionsSection& section = connections();
    section.row()->click();
    // Polling is off before it starts too, so the title must also have changed, which happens only
    // once connected.
    ASSERT_TRUE(
        waitUntil([&] { return !section.isPolling() && section.row()->title() != l10n().connectGoogle(); }));
    // A second attempt that fails, so that whatever the failure path writes is searched as well.
    // The browser must still have been opened only once.
    fault({{"method", "POST"}, {"path", "^/v1/google/auth/session$"}, {"status", 404}});
    m_container->read(messageBarProvider).show(QString());
    section.row()->click();
    ASSERT_TRUE(waitUntil([&] { return !message().isEmpty() && !section.isBusy(); }));
    EXPECT_EQ(browser.opened.size(), 1);

    // Looks for the session token and the one-time code. The code is the last part of the
    // address's path, so a path ending in /code/abc gives abc.
    QList<QByteArray> secrets = {QByteArray::fromStdString(m_token)};
    for (const QString& address : browser.opened)
        if (address.contains(u"/code/"))
            secrets << QUrl(address).path().section(QLatin1Char('/'), -1).toUtf8();
    // Without both of them the searches below would pass while looking for too little.
    ASSERT_EQ(secrets.size(), 2);
    const auto check = [&](const QByteArray& contents, const QString& where) {
        for (const QByteArray& secret : secrets)
            EXPECT_FALSE(contents.contains(secret)) << where.toStdString();
    };
    // Read apart from the walk below, wherever it lies. If it cannot be opened there is nothing to
    // search.
    QFile settings(settingsPath());
    if (settings.open(QIODevice::ReadOnly))
        check(settings.readAll(), settingsPath());
    // Covers the whole temporary folder, hidden files and subfolders included, since the app could
    // write under a name the test doesn't know.
    QDirIterator files(QDir::tempPath(), QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        // Files last changed before the test began cannot hold its secrets, and those above 64 MiB
        // are passed over because each file is read into memory whole.
        const QFileInfo info(path);
        // The server's own data directory holds what a server keeps; only the app is checked.
        if (path.startsWith(QString::fromStdString(m_server.dataDir())) || info.lastModified() < started ||
            info.size() > 64 * 1024 * 1024)
            continue;
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            check(file.readAll(), path);
    }
    // What the user sees is searched too: neither the last message nor the row's two texts may
    // show a secret.
    check(message().toUtf8(), QStringLiteral("message bar"));
    check(section.row()->title().toUtf8() + section.row()->subtitle().toUtf8(), QStringLiteral("row"));
}

} // namespace
} // namespace vorlen::test
