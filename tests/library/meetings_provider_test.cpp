// The shared meeting data against the real reference server.

#include "dev_server.h"
#include "qt_printers.h"
#include "run_task.h"
#include "vorlen_client/library/meetings_provider.h"
#include "vorlen_client/library/trash_folder.h"
#include "vorlen_client/providers/api_client_provider.h"
#include "vorlen_client/providers/auth_providers.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace vorlen::test {
namespace {

using json = nlohmann::json;

void pump(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

QStringList namesOf(const QList<Meeting>& meetings)
{
    QStringList names;
    for (const Meeting& meeting : meetings)
        names.append(meeting.displayName);
    return names;
}

QStringList idsOf(const QList<Meeting>& meetings)
{
    QStringList ids;
    for (const Meeting& meeting : meetings)
        ids.append(meeting.id);
    return ids;
}

json meetingJson(const char* id, MeetingStatus status, qint64 durationMs)
{
    Meeting meeting;
    meeting.id = QString::fromLatin1(id);
    meeting.displayName = meeting.id;
    meeting.status = status;
    meeting.durationMs = durationMs;
    return json::parse(meeting.toJson().dump());
}

class MeetingsProviderTest : public ::testing::Test
{
protected:
    MeetingsProviderTest()
    {
        m_ada = m_server.signUp("ada@example.test");
        m_container.read(apiBaseUrlProvider).set(QStringLiteral("http://127.0.0.1:%1").arg(m_server.port()));
        signInAs(m_ada);
    }

    void signInAs(const std::string& token)
    {
        m_container.read(authTokenProvider).set(QString::fromStdString(token));
    }

    QString createMeeting(const std::string& name, const std::string& token)
    {
        const auto created = m_server.call("POST", "/v1/meetings", token,
                                           json{{"displayName", name},
                                                {"folderId", nullptr},
                                                {"includeCamera", false},
                                                {"includeSystemAudio", false}});
        EXPECT_EQ(created.status, 201) << created.raw;
        const std::string id = created.body.value("id", "");
        EXPECT_EQ(m_server.call("POST", "/__test/process/" + id + "/complete", "", json{{"status", "ready"}})
                      .status,
                  200);
        return QString::fromStdString(id);
    }
    QString createMeeting(const std::string& name) { return createMeeting(name, m_ada); }

    void fault(const json& rule) { ASSERT_EQ(m_server.call("POST", "/__test/faults", "", rule).status, 201); }

    MeetingsFamily& meetings() { return m_container.read(meetingsProvider); }
    template <typename Provider> auto valueOf(Provider& provider) { return runTask(provider.result()); }

    DevServer m_server;
    std::string m_ada;
    ProviderContainer m_container;
};

TEST_F(MeetingsProviderTest, EqualQueriesShareAnEntryThatOutlivesItsWatchers)
{
    createMeeting("Beta");
    createMeeting("Alpha");
    // The home screen's "All Meetings" without search and a fixed screen query, both by date.
    auto home =
        meetings().watch(MeetingsQuery::forSelection(std::nullopt, SortMode::date, QStringLiteral("   ")));
    auto fixed = meetings().watch(MeetingsQuery{});
    auto byName = meetings().watch(MeetingsQuery::forSelection(std::nullopt, SortMode::name, QString()));
    EXPECT_EQ(home, fixed);
    EXPECT_NE(home, byName);
    EXPECT_EQ(valueOf(*byName).size(), 2);
    EXPECT_EQ(namesOf(*byName->state().value), (QStringList{"Alpha", "Beta"}))
        << "the server's order is kept";
    EXPECT_EQ(valueOf(*home).size(), 2);

    const QPointer<MeetingsEntry> entry = home.get();
    home.reset();
    fixed.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(entry.isNull()) << "a query used once keeps its entry";
    EXPECT_EQ(meetings().peek(MeetingsQuery{}), entry.data());
    EXPECT_FALSE(entry->state().isLoading()) << "and its last result, without a refetch";
    EXPECT_EQ(entry->state().value->size(), 2);
    EXPECT_EQ(meetings().watch(MeetingsQuery{}).get(), entry.data());
}

TEST_F(MeetingsProviderTest, ListsLeaveOutRecordingsWithoutDurationButTheTrashCountsThem)
{
    const json list = json::array({meetingJson("recording-0", MeetingStatus::recording, 0),
                                   meetingJson("recording-1", MeetingStatus::recording, 1),
                                   meetingJson("error-0", MeetingStatus::error, 0)});
    fault({{"method", "GET"}, {"path", "^/v1/meetings$"}, {"status", 200}, {"body", list}, {"count", 3}});

    auto all = meetings().watch(MeetingsQuery{});
    EXPECT_EQ(idsOf(valueOf(*all)), (QStringList{"recording-1", "error-0"}));
    auto trashView =
        meetings().watch(MeetingsQuery::forSelection(trashFolderId(), SortMode::date, QString()));
    EXPECT_EQ(idsOf(valueOf(*trashView)), (QStringList{"recording-1", "error-0"}));
    EXPECT_EQ(idsOf(valueOf(m_container.read(trashedMeetingsProvider))),
              (QStringList{"recording-0", "recording-1", "error-0"}));
}

TEST_F(MeetingsProviderTest, TrashSelectionListsTrashedMeetingsWithoutAFolder)
{
    const QString kept = createMeeting("Kept");
    const QString binned = createMeeting("Binned");
    ASSERT_EQ(m_server.call("DELETE", "/v1/meetings/" + binned.toStdString(), m_ada).status, 200);

    // The server answers an unknown folder id with an error, so "__trash__" sent as a folder
    // would fail this list.
    auto trash = meetings().watch(MeetingsQuery::forSelection(trashFolderId(), SortMode::date, QString()));
    EXPECT_EQ(idsOf(valueOf(*trash)), QStringList{binned});
    EXPECT_EQ(idsOf(valueOf(m_container.read(trashedMeetingsProvider))), QStringList{binned});
    EXPECT_EQ(idsOf(valueOf(*meetings().watch(MeetingsQuery{}))), QStringList{kept});
}

TEST_F(MeetingsProviderTest, StaleEntriesRefetchWhileShowingTheirPreviousList)
{
    createMeeting("First");
    auto byDate = meetings().watch(MeetingsQuery{});
    auto byName = meetings().watch(MeetingsQuery::forSelection(std::nullopt, SortMode::name, QString()));
    ASSERT_EQ(valueOf(*byDate).size(), 1);
    ASSERT_EQ(valueOf(*byName).size(), 1);
    createMeeting("Second");

    int changes = 0;
    QObject::connect(byDate.get(), &ProviderNode::changed, [&] { ++changes; });
    invalidateAllMeetings(m_container);
    for (auto* entry : {byDate.get(), byName.get()}) {
        EXPECT_TRUE(entry->state().isRefreshing());
        EXPECT_EQ(namesOf(*entry->state().value), QStringList{"First"});
    }
    EXPECT_EQ(valueOf(*byDate).size(), 2);
    EXPECT_EQ(namesOf(valueOf(*byName)), (QStringList{"First", "Second"}));
    EXPECT_EQ(changes, 2) << "stale, then the new list";
}

TEST_F(MeetingsProviderTest, FailedRefetchShowsTheErrorUntilTheNextOneSucceeds)
{
    createMeeting("Only");
    auto entry = meetings().watch(MeetingsQuery{});
    ASSERT_EQ(valueOf(*entry).size(), 1);

    fault({{"method", "GET"}, {"path", "^/v1/meetings$"}, {"status", 500}, {"count", 1}});
    entry->invalidate();
    EXPECT_ANY_THROW(valueOf(*entry));
    EXPECT_TRUE(entry->state().hasError());
    EXPECT_FALSE(entry->state().hasValue()) << "the error replaces the previous list";
    EXPECT_FALSE(entry->state().errorText.isEmpty());

    entry->invalidate();
    EXPECT_FALSE(entry->state().hasValue());
    EXPECT_EQ(namesOf(valueOf(*entry)), QStringList{"Only"});
}

TEST_F(MeetingsProviderTest, NewSessionLoadsAfreshAndRefetchesEveryList)
{
    const QString adas = createMeeting("Ada's meeting");
    ASSERT_EQ(
        m_server.call("POST", "/v1/folders", m_ada, json{{"name", "Ada's folder"}, {"parentId", nullptr}})
            .status,
        201);
    const std::string bob = m_server.signUp("bob@example.test");
    const QString bobs = createMeeting("Bob's meeting", bob);

    auto list = meetings().watch(MeetingsQuery{});
    auto& folders = m_container.read(foldersProvider);
    auto& trash = m_container.read(trashedMeetingsProvider);
    EXPECT_EQ(idsOf(valueOf(*list)), QStringList{adas});
    EXPECT_EQ(valueOf(folders).size(), 1);
    EXPECT_TRUE(valueOf(trash).isEmpty());

    signInAs(bob);
    EXPECT_TRUE(list->state().isLoading());
    EXPECT_FALSE(list->state().hasValue()) << "nothing of the old session is shown";
    EXPECT_FALSE(folders.state().hasValue());
    EXPECT_EQ(idsOf(valueOf(*list)), QStringList{bobs});
    EXPECT_TRUE(valueOf(folders).isEmpty());

    m_container.read(authTokenProvider).set(std::nullopt);
    EXPECT_ANY_THROW(valueOf(*list)) << "signed out, the server refuses";

    signInAs(m_ada);
    EXPECT_EQ(idsOf(valueOf(*list)), QStringList{adas});
    EXPECT_EQ(valueOf(folders).size(), 1);
    EXPECT_TRUE(valueOf(trash).isEmpty());
}

TEST_F(MeetingsProviderTest, OnlyTheNewestComputationSetsTheList)
{
    createMeeting("Current");
    auto entry = meetings().watch(MeetingsQuery{});
    ASSERT_EQ(valueOf(*entry).size(), 1);

    // Every list request answers a stale list late, until the fault is lifted.
    const json stale = json::array({meetingJson("stale", MeetingStatus::ready, 1000)});
    fault({{"method", "GET"},
           {"path", "^/v1/meetings$"},
           {"status", 200},
           {"body", stale},
           {"delayMs", 1500},
           {"count", -1}});
    entry->invalidate();
    pump(300); // lets the older request reach the server
    ASSERT_EQ(m_server.call("DELETE", "/__test/faults").status, 200);
    entry->invalidate();
    EXPECT_EQ(namesOf(valueOf(*entry)), QStringList{"Current"});

    int changes = 0;
    QObject::connect(entry.get(), &ProviderNode::changed, [&] { ++changes; });
    pump(3000); // the older answer arrives meanwhile
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(namesOf(*entry->state().value), QStringList{"Current"});
}

TEST_F(MeetingsProviderTest, FoldersBundleAndGoogleStatusComeFromTheirOperations)
{
    const QString meetingId = createMeeting("Review me");
    ASSERT_EQ(
        m_server.call("POST", "/v1/folders", m_ada, json{{"name", "Team"}, {"parentId", nullptr}}).status,
        201);

    const auto folders = valueOf(m_container.read(foldersProvider));
    ASSERT_EQ(folders.size(), 1);
    EXPECT_EQ(folders[0].name, QStringLiteral("Team"));

    auto bundle = m_container.read(meetingBundleProvider).watch(MeetingBundleQuery{meetingId, std::nullopt});
    EXPECT_EQ(valueOf(*bundle).meeting.id, meetingId);
    EXPECT_EQ(m_container.read(meetingBundleProvider).watch(MeetingBundleQuery{meetingId, std::nullopt}),
              bundle);
    EXPECT_NE(
        m_container.read(meetingBundleProvider).watch(MeetingBundleQuery{meetingId, QStringLiteral("es")}),
        bundle);

    EXPECT_FALSE(valueOf(m_container.read(googleStatusProvider)).connected);
}

} // namespace
} // namespace vorlen::test
