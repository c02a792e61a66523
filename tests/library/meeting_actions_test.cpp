// The library's meeting and folder changes against the reference server, without widgets: what
// the server is asked, and which kept lists refetch afterwards.

#include "dev_server.h"
#include "run_task.h"
#include "vorlen_api_client/vorlen_api_exception.h"
#include "vorlen_client/library/meeting_actions.h"
#include "vorlen_client/library/meetings_provider.h"
#include "vorlen_client/providers/api_client_provider.h"
#include "vorlen_client/providers/auth_providers.h"

#include <functional>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace vorlen::test {
namespace {

using json = nlohmann::json;

// Keeps the order of the list, so the expectations below check sorting as well as content.
QStringList namesOf(const QList<Meeting>& meetings)
{
    QStringList names;
    for (const Meeting& meeting : meetings)
        names.append(meeting.displayName);
    return names;
}

// Builds a server, a signed-up account and a provider container afresh for each test, so no
// meetings or cached lists carry over. The container is declared last and therefore destroyed
// first, while the server it talks to is still there.
class MeetingActionsTest : public ::testing::Test
{
protected:
    MeetingActionsTest()
    {
        m_token = m_server.signUp("actions@example.test");
        // The address and the token are set before any list is read, so the first fetch already
        // goes to this server as this user.
        m_container.read(apiBaseUrlProvider).set(QStringLiteral("http://127.0.0.1:%1").arg(m_server.port()));
        m_container.read(authTokenProvider).set(QString::fromStdString(m_token));
    }

    // Talks to the server directly, past the provider container, so arranging data does not mark
    // any list stale. It uses EXPECT because the ASSERT macros need a function that returns void;
    // after a failure the body is still returned.
    json call(const std::string& method, const std::string& path, const json& body)
    {
        const auto reply = m_server.call(method, path, m_token, body);
        EXPECT_LT(reply.status, 300) << method << ' ' << path << ": " << reply.raw;
        return reply.body;
    }
    QString createFolder(const std::string& name)
    {
        return QString::fromStdString(
            call("POST", "/v1/folders", {{"name", name}, {"parentId", nullptr}})["id"]);
    }
    // Takes two requests: the first creates the meeting, the second uses a test-only route to
    // complete its processing with the status "ready". The id is returned for use in later
    // actions.
    QString createMeeting(const std::string& name, const QString& folderId)
    {
        const json meeting = call("POST", "/v1/meetings",
                                  {{"displayName", name},
                                   {"folderId", folderId.toStdString()},
                                   {"includeCamera", false},
                                   {"includeSystemAudio", false}});
        const std::string id = meeting["id"];
        call("POST", "/__test/process/" + id + "/complete", {{"status", "ready"}});
        return QString::fromStdString(id);
    }

    // Waits for the entry's current computation: a refetch, when it was marked stale.
    template <typename Provider> QStringList names(Provider& provider)
    {
        // A template because the watched meeting lists and the trash are entries of different
        // types that both offer result().
        return namesOf(runTask(provider.result()));
    }

    DevServer m_server;
    std::string m_token;
    ProviderContainer m_container;
};

// One action with the full content of three lists after it. The starting point is the same for all
// cases: "Weekly sync" and "Retro" listed, "Old" in the trash.
struct ActionCase
{
    const char* name;
    // Acts on the listed "Weekly sync" or on the trashed "Old".
    std::function<QCoro::Task<void>(ProviderContainer&, const QString& listed, const QString& trashed)> act;
    QStringList allMeetings;  // what "All meetings" lists afterwards
    QStringList folderSearch; // what a search within the folder lists afterwards
    QStringList trash;        // what the trash lists afterwards
};

void PrintTo(const ActionCase& c, std::ostream* os)
{
    *os << c.name;
}

class MeetingActionTable : public MeetingActionsTest, public ::testing::WithParamInterface<ActionCase>
{};

// Lists other than the one on screen (another folder, a search, the trash) refetch too, so none
// shows the meeting as it was.
TEST_P(MeetingActionTable, EveryKeptListThatMayShowTheChangeRefetches)
{
    // "Retro" shares the folder but does not match the search for "sync", so it shows that the
    // search really filters and that the actions leave other meetings alone.
    const QString folder = createFolder("Team");
    const QString id = createMeeting("Weekly sync", folder);
    createMeeting("Retro", folder);
    // The trash holds one meeting before, so that restoring shows a change too.
    const QString trashed = createMeeting("Old", folder);
    call("DELETE", "/v1/meetings/" + trashed.toStdString(), nullptr);

    // These handles stay in scope until the end, so the lists checked after the action are the
    // very entries loaded before it.
    auto all = m_container.read(meetingsProvider).watch(MeetingsQuery{});
    auto search = m_container.read(meetingsProvider)
                      .watch(MeetingsQuery::forSelection(folder, SortMode::name, QStringLiteral("sync")));
    auto& trash = m_container.read(trashedMeetingsProvider);
    // Loads all three lists before the action. Without this, the first fetch would happen
    // afterwards and show the right names even if the action refreshed nothing.
    ASSERT_EQ(names(*all), (QStringList{"Retro", "Weekly sync"}));
    ASSERT_EQ(names(*search), QStringList{"Weekly sync"});
    ASSERT_EQ(names(trash), QStringList{"Old"});

    runTask(GetParam().act(m_container, id, trashed));

    EXPECT_EQ(names(*all), GetParam().allMeetings);
    EXPECT_EQ(names(*search), GetParam().folderSearch);
    EXPECT_EQ(names(trash), GetParam().trash);
}

INSTANTIATE_TEST_SUITE_P(
    Actions, MeetingActionTable,
    ::testing::Values(ActionCase{"rename",
                                 [](ProviderContainer& c, const QString& id, const QString&) {
                                     // The new name still contains "sync", so the meeting has to
                                     // stay in the search result under its new name.
                                     return meeting_actions::renameMeeting(
                                         c, id, QStringLiteral("Weekly sync notes"));
                                 },
                                 {"Retro", "Weekly sync notes"},
                                 {"Weekly sync notes"},
                                 {"Old"}},
                      ActionCase{"move_out_of_folder",
                                 [](ProviderContainer& c, const QString& id, const QString&) {
                                     // "All meetings" spans folders and does not change; the
                                     // search is limited to the folder and becomes empty.
                                     return meeting_actions::moveToAllMeetings(c, id);
                                 },
                                 {"Retro", "Weekly sync"},
                                 {},
                                 {"Old"}},
                      ActionCase{"trash",
                                 [](ProviderContainer& c, const QString& id, const QString&) {
                                     return meeting_actions::moveToTrash(c, id);
                                 },
                                 {"Retro"},
                                 {},
                                 {"Old", "Weekly sync"}},
                      ActionCase{"restore",
                                 [](ProviderContainer& c, const QString&, const QString& trashed) {
                                     // "Old" returns to the full list but not to the search, as
                                     // its name lacks "sync".
                                     return meeting_actions::restoreMeeting(c, trashed);
                                 },
                                 {"Old", "Retro", "Weekly sync"},
                                 {"Weekly sync"},
                                 {}},
                      ActionCase{"delete_permanently",
                                 [](ProviderContainer& c, const QString& id, const QString&) {
                                     // Deletes a listed meeting directly, so it must not show up
                                     // in the trash on the way.
                                     return meeting_actions::deletePermanently(c, id);
                                 },
                                 {"Retro"},
                                 {},
                                 {"Old"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MeetingActionsTest, AFailureReachesTheCallerAndLeavesEveryListAsItWas)
{
    const QString folder = createFolder("Team");
    createMeeting("Weekly sync", folder);
    auto all = m_container.read(meetingsProvider).watch(MeetingsQuery{});
    auto& trash = m_container.read(trashedMeetingsProvider);
    ASSERT_EQ(names(*all), QStringList{"Weekly sync"});
    ASSERT_TRUE(names(trash).isEmpty());

    try {
        runTask(meeting_actions::renameMeeting(m_container, QStringLiteral("no-such-meeting"),
                                               QStringLiteral("x")));
        // Reached only when the rename returned normally. FAIL records the failure and leaves the
        // test; it does not throw, so the handler below cannot swallow it.
        FAIL() << "no failure";
    } catch (const VorlenApiException& failure) {
        EXPECT_EQ(failure.statusCode(), 404);
    }
    EXPECT_THROW(runTask(meeting_actions::moveToTrash(m_container, QStringLiteral("no-such-meeting"))),
                 VorlenApiException);
    // Looks at the state instead of calling names(), which would wait for a refetch to finish and
    // so hide that one had started.
    EXPECT_FALSE(all->state().isLoading()) << "no refetch after a failure";
    EXPECT_FALSE(trash.state().isLoading());
}

TEST_F(MeetingActionsTest, FolderChangesRefetchTheFolders)
{
    auto& folders = m_container.read(foldersProvider);
    // Waits for the current fetch on every use, so after a change it returns the refetched folders
    // and not the earlier ones.
    const auto folderNames = [&] {
        QStringList result;
        for (const Folder& folder : runTask(folders.result()))
            result.append(folder.name);
        return result;
    };
    ASSERT_TRUE(folderNames().isEmpty());

    runTask(meeting_actions::createFolder(m_container, QStringLiteral("Team"), std::nullopt));
    ASSERT_EQ(folderNames(), QStringList{"Team"});
    // The id is taken from the refetched list. The ASSERT above guarantees one entry, without
    // which first() would be invalid.
    const QString id = runTask(folders.result()).first().id;

    runTask(meeting_actions::renameFolder(m_container, id, QStringLiteral("Crew")));
    EXPECT_EQ(folderNames(), QStringList{"Crew"});

    // Uses the id from before the rename, which therefore has to stay the same when the name
    // changes.
    runTask(meeting_actions::deleteFolder(m_container, id));
    EXPECT_TRUE(folderNames().isEmpty());
}

} // namespace
} // namespace vorlen::test
