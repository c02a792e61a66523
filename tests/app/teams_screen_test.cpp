// Team management driven offscreen against the reference server.

#include "app_test_fixture.h"
#include "run_task.h"
#include "vorlen_client/account/account_plan_card.h"
#include "vorlen_client/account/account_usage_provider.h"
#include "vorlen_client/account/plan_card_body.h"
#include "vorlen_client/app_router.h"
#include "vorlen_client/framework/provider_container.h"
#include "vorlen_client/framework/router/router.h"
#include "vorlen_client/l10n/vorlen_l10n.h"
#include "vorlen_client/library/meetings_provider.h"
#include "vorlen_client/meeting_list/meeting_list.h"
#include "vorlen_client/providers/auth_providers.h"
#include "vorlen_client/screens/home/home_screen.h"
#include "vorlen_client/screens/teams/add_team_member_dialog.h"
#include "vorlen_client/screens/teams/team_member_form_check.h"
#include "vorlen_client/screens/teams/team_member_row.h"
#include "vorlen_client/screens/teams/team_members_provider.h"
#include "vorlen_client/screens/teams/teams_screen.h"
#include "vorlen_models/meeting.h"
#include "vorlen_models/team_member.h"
#include "vorlen_models/user.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <nlohmann/json.hpp>

namespace vorlen::test {
namespace {

using nlohmann::json;

// One row of the form check: the three inputs as typed, before the test trims the name and the
// email, and the single message expected for them.
struct FormCase
{
    const char* name;
    const char* email;
    const char* password;
    const char* error; // catalog key; empty when the details may be sent
};

class TeamMemberFormCheck : public ::testing::TestWithParam<FormCase>
{};

// The order of the checks is name, email, password, and only the first fault is reported. With all
// three empty the answer is enterName; with Ann, no email and a password of seven characters it is
// enterValidEmail, not the password's message.
TEST_P(TeamMemberFormCheck, FirstFaultWins)
{
    const FormCase& c = GetParam();
    const VorlenL10n texts = VorlenL10n::of(QLocale(QStringLiteral("en")));
    // Name and email are trimmed before the check, the password is not, so its spaces count toward
    // the length: three spaces, "4567" and one more space make eight characters and pass.
    const std::optional<QString> error =
        teamMemberFormError(QString::fromUtf8(c.name).trimmed(), QString::fromUtf8(c.email).trimmed(),
                            QString::fromUtf8(c.password), texts);
    // A row without a key expects nullopt, which is how the check says that there is no fault; an
    // empty string would not match it.
    if (*c.error == '\0')
        EXPECT_EQ(error, std::nullopt);
    else
        EXPECT_EQ(error, texts.t(QString::fromUtf8(c.error)));
}

// The email rows show how little is asked of an address: "ann.example.test" has no @ and is
// refused, while "a@" passes with nothing behind the @. For the password the border lies between
// seven characters, refused, and eight, accepted.
INSTANTIATE_TEST_SUITE_P(Cases, TeamMemberFormCheck,
                         ::testing::Values(FormCase{"", "", "", "enterName"},
                                           FormCase{"   ", "a@b", "12345678", "enterName"},
                                           FormCase{"Ann", "", "1234567", "enterValidEmail"},
                                           FormCase{"Ann", "ann.example.test", "12345678", "enterValidEmail"},
                                           FormCase{"Ann", "a@", "1234567", "passwordMinLength"},
                                           FormCase{"Ann", "a@", "12345678", ""},
                                           FormCase{"Ann", " a@ ", "   4567 ", ""},
                                           FormCase{"Ann", "a@", "       ", "passwordMinLength"}));

// Fixture with a team owner signed in to the container. Tests put their data on the server
// directly, through call() with m_token or a member's token, and then look at what the screen
// makes of it, so whatever the screen shows has come through its own providers.
class TeamsScreenTest : public AppTest
{
protected:
    // signIn works on the container, so the container has to exist first; the token is then kept
    // for calls that bypass the client.
    TeamsScreenTest() : m_container(makeContainer())
    {
        m_token = signIn(*m_container, "owner@example.test").toStdString();
    }
    // The container and its providers are taken down here, while the AppTest part of the fixture
    // is still whole.
    ~TeamsScreenTest() override { m_container.reset(); }

    // The default body becomes a JSON null, which means that the request is sent without one. A
    // status of 300 or more is recorded as a failure but does not stop the test, and the body is
    // returned all the same, so a refusal that a test expects must not go through here.
    json call(const std::string& method, const std::string& path, const std::string& token,
              const json& body = nullptr)
    {
        const auto reply =
            body.is_null() ? m_server.call(method, path, token) : m_server.call(method, path, token, body);
        EXPECT_LT(reply.status, 300) << method << ' ' << path << ": " << reply.raw;
        return reply.body;
    }
    // A member of the owner's team, signed in; returns its token.
    std::string addMember(const std::string& email, const std::string& name)
    {
        // The owner's token is what puts the new account into the owner's team. The login after it
        // is sent with an empty token, because the member has none yet.
        call("POST", "/v1/team/members", m_token,
             {{"email", email}, {"name", name}, {"password", "password123"}});
        return call("POST", "/v1/auth/login", {}, {{"email", email}, {"password", "password123"}})["token"];
    }
    // The meeting belongs to the account whose token is passed. The second request uses the
    // server's test route to finish processing with the status ready, so no recording has to be
    // uploaded.
    void createMeeting(const std::string& token, const std::string& name)
    {
        const json meeting = call("POST", "/v1/meetings", token,
                                  {{"displayName", name},
                                   {"folderId", nullptr},
                                   {"includeCamera", false},
                                   {"includeSystemAudio", false}});
        std::string path = "/__test/process/";
        path += meeting["id"].get<std::string>();
        path += "/complete";
        call("POST", path, token, {{"status", "ready"}});
    }

    Router& router() { return m_container->read(appRouterProvider).router(); }
    // Opens the teams page if the router is elsewhere and returns it. The location is compared
    // first, so the helpers below can call this on every turn of a waitUntil without navigating
    // again.
    TeamsScreen& teams()
    {
        Router& r = router();
        if (r.location() != u"/teams")
            r.replace(QStringLiteral("/teams"));
        r.view()->resize(1200, 800);
        r.view()->show();
        auto* screen = dynamic_cast<TeamsScreen*>(r.currentPage());
        EXPECT_NE(screen, nullptr) << "at " << r.location().toStdString();
        return *screen;
    }
    // Reads the rows on the screen, in their order, and not the provider behind them. The first
    // call also opens the page, so tests create their members before it.
    QStringList memberNames()
    {
        QStringList names;
        for (TeamMemberRow* row : teams().memberRows())
            names << row->member().name;
        return names;
    }
    // The names keep the order of the list's data, which is what lets the sorting test compare
    // whole lists.
    QStringList shownMeetings()
    {
        QStringList names;
        for (const Meeting& meeting : teams().meetingList()->data().meetings)
            names << meeting.displayName;
        return names;
    }
    // Finds the label by its object name and reads it at once, so the label must already exist;
    // the tests wait for the member's meetings before they ask.
    QString label(const char* name) { return teams().findChild<QLabel*>(QString::fromLatin1(name))->text(); }

    std::unique_ptr<ProviderContainer> m_container;
    std::string m_token;
};

TEST_F(TeamsScreenTest, ListsMembersAndTheSelectedMembersMeetings)
{
    const std::string ann = addMember("ann@example.test", "ann Example");
    const std::string bo = addMember("bo@example.test", "Bo");
    createMeeting(ann, "Ann one");
    createMeeting(ann, "Ann two");
    createMeeting(bo, "Bo only");
    createMeeting(m_token, "Owner's own");

    ASSERT_TRUE(waitUntil([&] { return memberNames() == QStringList{"ann Example", "Bo"}; }));
    // The first member is selected without a tap; the owner's own meeting belongs to nobody here.
    ASSERT_TRUE(waitUntil([&] { return shownMeetings().size() == 2; }))
        << shownMeetings().join(", ").toStdString();
    EXPECT_EQ(teams().selectedMemberId(), teams().memberRows()[0]->member().id);
    EXPECT_TRUE(teams().memberRows()[0]->isSelected());
    // The name starts with a small letter and still gives a capital; an empty name gives a
    // question mark.
    EXPECT_EQ(TeamMemberRow::avatarLetter(QStringLiteral("ann Example")), u"A");
    EXPECT_EQ(TeamMemberRow::avatarLetter(QString()), u"?");
    EXPECT_EQ(label("memberName"), u"ann Example");
    EXPECT_EQ(label("memberCount"), u"2 meetings");
    // The list is held in a variable because both iterators must come from the same one; two calls
    // of shownMeetings() would give iterators into two different temporaries. As sets are
    // compared, the order of the two meetings is left open.
    const QStringList annsMeetings = shownMeetings();
    EXPECT_EQ(QSet<QString>(annsMeetings.begin(), annsMeetings.end()), (QSet<QString>{"Ann one", "Ann two"}));

    QTest::mouseClick(teams().memberRows()[1], Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return shownMeetings() == QStringList{"Bo only"}; }));
    EXPECT_EQ(label("memberName"), u"Bo");
    // One meeting takes the singular, where the two above took the plural.
    EXPECT_EQ(label("memberCount"), u"1 meeting");
    EXPECT_TRUE(teams().memberRows()[1]->isSelected());
    EXPECT_FALSE(teams().memberRows()[0]->isSelected());

    // No folders here: the menu offers no move out of one.
    QMenu* menu = teams().meetingList()->openMenu(0);
    ASSERT_NE(menu, nullptr);
    QStringList values;
    // Each action carries its identifier as data, so the comparison does not depend on the
    // translated text. A separator would add an empty string to the list and fail it.
    for (QAction* action : menu->actions())
        values << action->data().toString();
    EXPECT_EQ(values, (QStringList{"rename", "trash"}));
    menu->close();
}

TEST_F(TeamsScreenTest, SortingAsksForTheOwnersListInTheHomeScreensEntry)
{
    const std::string ann = addMember("ann@example.test", "Ann");
    createMeeting(ann, "Bravo");
    createMeeting(ann, "Alpha");
    createMeeting(ann, "Charlie");
    // The meetings are created as Bravo, Alpha, Charlie and shown newest first. That differs from
    // the order by name, so the change of sorting below can be seen.
    ASSERT_TRUE(waitUntil([&] {
        return shownMeetings() == QStringList{"Charlie", "Alpha", "Bravo"};
    })) << shownMeetings().join(", ").toStdString();

    teams().setSortMode(SortMode::name);
    // The expected query is built from the sort mode and empty values alone, so nothing about the
    // selected member goes into it.
    EXPECT_EQ(teams().currentQuery(), MeetingsQuery::forSelection(std::nullopt, SortMode::name, QString()));
    ASSERT_TRUE(waitUntil([&] {
        return shownMeetings() == QStringList{"Alpha", "Bravo", "Charlie"};
    })) << shownMeetings().join(", ").toStdString();
}

TEST_F(TeamsScreenTest, AddingAMemberShowsRefusalsInTheDialogAndRefetchesMembersAndUsage)
{
    addMember("taken@example.test", "Taken");
    ASSERT_TRUE(waitUntil([&] { return memberNames() == QStringList{"Taken"}; }));
    AsyncProvider<AccountUsage>& usage = m_container->read(accountUsageProvider);
    // The value is missing until the first answer arrives, hence the check before the count. The
    // owner is not counted: one member makes 1.
    ASSERT_TRUE(waitUntil([&] { return usage.state().value && usage.state().value->subaccountCount == 1; }));
    // The compact card names the plan only.
    auto* plan = teams().findChild<AccountPlanCard*>();
    ASSERT_NE(plan, nullptr);
    ASSERT_TRUE(waitUntil([&] { return plan->body()->isVisibleTo(plan); }));
    EXPECT_EQ(plan->body()->planName(), u"Free");
    EXPECT_TRUE(plan->body()->usageLines().isEmpty());

    QTest::mouseClick(teams().findChild<QAbstractButton*>(QStringLiteral("addTeamMemberButton")),
                      Qt::LeftButton);
    AddTeamMemberDialog* dialog = nullptr;
    // The assignment inside the condition keeps the dialog for the steps below once the search
    // finds it among the screen's children.
    ASSERT_TRUE(waitUntil([&] { return (dialog = teams().findChild<AddTeamMemberDialog*>()) != nullptr; }));
    const VorlenL10n texts = l10n();

    // With an empty form the message is there as soon as the click returns, without a wait,
    // because no answer from the server is needed for it.
    dialog->createButton()->click();
    EXPECT_EQ(dialog->errorText(), texts.enterName());

    // These details pass the form check, as "pass word" has nine characters with its space. The
    // refusal that follows therefore comes from the server, where the address is already in use.
    QTest::keyClicks(dialog->nameField(), QStringLiteral("New Person"));
    QTest::keyClicks(dialog->emailField(), QStringLiteral("taken@example.test"));
    QTest::keyClicks(dialog->passwordField(), QStringLiteral("pass word"));
    dialog->createButton()->click();
    ASSERT_TRUE(waitUntil([&] {
        return dialog->errorText() == u"An account with this email already exists";
    })) << dialog->errorText().toStdString();
    // A refusal leaves the dialog open with what was typed, so only the address has to be
    // corrected.
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->nameField()->text(), u"New Person");
    EXPECT_EQ(dialog->passwordField()->text(), u"pass word");

    // This replaces the refused address; the spaces around the new one must not keep the member
    // from being created.
    dialog->emailField()->setText(QStringLiteral("  new@example.test "));
    // The dialog may be deleted once it closes, which would leave the plain pointer dangling. The
    // QPointer turns null instead, and the wait accepts a deleted dialog as well as a hidden one.
    QPointer<AddTeamMemberDialog> watched(dialog);
    dialog->createButton()->click();
    ASSERT_TRUE(waitUntil([&] { return watched.isNull() || !watched->isVisible(); }));
    ASSERT_TRUE(waitUntil([&] { return memberNames() == QStringList{"Taken", "New Person"}; }));
    ASSERT_TRUE(waitUntil([&] { return usage.state().value && usage.state().value->subaccountCount == 2; }));
    // The selection stays where it was.
    EXPECT_EQ(teams().selectedMemberId(), teams().memberRows()[0]->member().id);
}

TEST_F(TeamsScreenTest, CancellingWhileTheMemberIsCreatedStillRefetchesMembersAndUsage)
{
    AsyncProvider<QList<TeamMember>>& members = m_container->read(teamMembersProvider);
    teams();
    // Both providers finish their first load before the dialog opens, with no members and a count
    // of 0, so the values seen at the end can only come from another fetch.
    ASSERT_TRUE(waitUntil([&] { return members.state().value && !members.state().isLoading(); }));
    AsyncProvider<AccountUsage>& usage = m_container->read(accountUsageProvider);
    ASSERT_TRUE(waitUntil([&] { return usage.state().value && usage.state().value->subaccountCount == 0; }));

    QTest::mouseClick(teams().findChild<QAbstractButton*>(QStringLiteral("addTeamMemberButton")),
                      Qt::LeftButton);
    AddTeamMemberDialog* dialog = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (dialog = teams().findChild<AddTeamMemberDialog*>()) != nullptr; }));
    QTest::keyClicks(dialog->nameField(), QStringLiteral("Late Person"));
    QTest::keyClicks(dialog->emailField(), QStringLiteral("late@example.test"));
    QTest::keyClicks(dialog->passwordField(), QStringLiteral("password1"));
    QPointer<AddTeamMemberDialog> watched(dialog);
    dialog->createButton()->click();
    dialog->cancelButton()->click(); // in the same turn: the request has not been answered
    ASSERT_TRUE(waitUntil([&] { return watched.isNull() || !watched->isVisible(); }));

    // Cancelling closes the dialog but does not call the request back. The server still creates
    // the member, and the screen has to learn of it although the dialog that sent the request is
    // gone.
    ASSERT_TRUE(waitUntil([&] { return memberNames() == QStringList{"Late Person"}; }))
        << memberNames().join(u", ").toStdString();
    ASSERT_TRUE(waitUntil([&] { return usage.state().value && usage.state().value->subaccountCount == 1; }));
}

TEST_F(TeamsScreenTest, ThePlansLimitIsTheServersRefusalInTheDialog)
{
    for (const char* name : {"m0", "m1", "m2"})
        addMember(std::string(name) + "@example.test", name);
    ASSERT_TRUE(waitUntil([&] { return memberNames().size() == 3; }));
    AddTeamMemberDialog* dialog = nullptr;
    // This is the screen's own method, which opens the dialog, and not the fixture's helper of the
    // same name.
    teams().addMember();
    ASSERT_TRUE(waitUntil([&] { return (dialog = teams().findChild<AddTeamMemberDialog*>()) != nullptr; }));
    dialog->nameField()->setText(QStringLiteral("Fourth"));
    dialog->emailField()->setText(QStringLiteral("fourth@example.test"));
    dialog->passwordField()->setText(QStringLiteral("password123"));
    dialog->createButton()->click();
    // The details pass the form check, so a message can only appear once the server has answered.
    // Its wording is the server's, and just its presence is checked.
    ASSERT_TRUE(waitUntil([&] { return !dialog->errorText().isEmpty(); }));
    EXPECT_TRUE(dialog->isVisible());
    dialog->cancelButton()->click();
    EXPECT_EQ(memberNames().size(), 3);
}

TEST_F(TeamsScreenTest, ASubaccountSeesNothingAndNothingIsAsked)
{
    const std::string memberToken = addMember("member@example.test", "Member");
    // A second container keeps the member's session apart from the owner's. Its user and token are
    // set directly, without going through the sign-in.
    auto container = makeContainer();
    const DevServer::Reply me = m_server.call("GET", "/v1/auth/me", memberToken);
    container->read(authUserProvider).set(User::fromJson(nlohmann::ordered_json::parse(me.raw)));
    container->read(authTokenProvider).set(QString::fromStdString(memberToken));
    // If the user were not a subaccount, the rest of the test would prove nothing, so it stops
    // here.
    ASSERT_TRUE(container->read(authUserProvider).value()->isSubaccount());
    // Any request now fails: what has a value was never asked for.
    m_server.stop();

    Router router({}, {});
    {
        // The screen is built by hand instead of through the app's routes, and the block ends its
        // life before the providers are examined.
        TeamsScreen screen(*container, router);
        screen.resize(1000, 700);
        screen.show();
        // Nothing is supposed to happen, so there is no condition to wait for; the event loop runs
        // for 50 ms to give a late build the chance to show itself.
        QTest::qWait(50);
        EXPECT_EQ(screen.shell(), nullptr);
        EXPECT_EQ(screen.findChildren<QWidget*>().size(), 0);
    }
    // This read may be the first to start the provider, so its state is judged only after loading
    // has ended.
    AsyncProvider<QList<TeamMember>>& provider = container->read(teamMembersProvider);
    ASSERT_TRUE(waitUntil([&] { return !provider.state().isLoading(); }));
    const AsyncValue<QList<TeamMember>>& members = provider.state();
    ASSERT_TRUE(members.value) << members.errorText.toStdString();
    EXPECT_TRUE(members.value->isEmpty());
    // Without an entry, not even a first query for meetings was made.
    EXPECT_TRUE(container->read(meetingsProvider).entries().empty());
    // Nobody clicks anything here, so the false must come from the function itself and not from a
    // cancelled dialog.
    EXPECT_EQ(runTask(showAddTeamMemberDialog(*container, nullptr)), false);
}

} // namespace
} // namespace vorlen::test
