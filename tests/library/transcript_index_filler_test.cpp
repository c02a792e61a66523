// The background filling of the transcript index, and the kept bundles, against the real reference
// server.

#include "dev_server.h"
#include "qt_printers.h"
#include "run_task.h"
#include "vorlen_api_client/vorlen_api_client.h"
#include "vorlen_client/library/meetings_provider.h"
#include "vorlen_client/library/transcript_index_filler.h"
#include "vorlen_client/providers/api_client_provider.h"
#include "vorlen_client/providers/auth_providers.h"
#include "vorlen_client/providers/take_running.h"
#include "vorlen_client/services/local_store/account_store.h"
#include "vorlen_client/services/local_store/local_bundle_store.h"
#include "vorlen_client/services/local_store/transcript_index.h"
#include "vorlen_models/user.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace vorlen::test {
namespace {

using json = nlohmann::json;

// Upper limit in milliseconds for one wait. qWaitFor returns as soon as its condition holds, so
// the full 20 seconds pass only when a test is about to fail.
constexpr int kWaitMs = 20000;

// Gives each test its own server, data folder, signed-in account and provider container. Meetings
// are made and changed straight on the server, and the tests then watch the container catch up.
class TranscriptIndexFillerTest : public ::testing::Test
{
protected:
    // The token comes from a call on m_server, so m_server has to stay declared before m_token:
    // members are initialised in the order of their declaration.
    TranscriptIndexFillerTest() : m_token(m_server.signUp("ada@example.test"))
    {
        m_container = makeContainer();
        signIn(*m_container);
    }

    // Builds a signed-out container on the fixture's folder and server. A second one made in the
    // same test finds the files the first left behind, which is how a restart is played.
    std::unique_ptr<ProviderContainer> makeContainer() const
    {
        auto container = std::make_unique<ProviderContainer>();
        container->read(localDataRootProvider).set(m_data.path());
        container->read(apiBaseUrlProvider).set(QStringLiteral("http://127.0.0.1:%1").arg(m_server.port()));
        return container;
    }
    void signIn(ProviderContainer& container) const
    {
        const DevServer::Reply me = m_server.call("GET", "/v1/auth/me", m_token);
        // The user is parsed from the raw text because fromJson is given an ordered_json, which
        // keeps the keys in the order they were sent; the plain json type sorts them.
        container.read(authUserProvider).set(User::fromJson(nlohmann::ordered_json::parse(me.raw)));
        container.read(authTokenProvider).set(QString::fromStdString(m_token));
    }

    // A body left out becomes JSON null and selects the call without a body. A status of 300 or
    // more fails the test but does not stop it, so the caller still gets the reply's body.
    json call(const std::string& method, const std::string& path, const json& body = nullptr) const
    {
        const auto reply = body.is_null() ? m_server.call(method, path, m_token)
                                          : m_server.call(method, path, m_token, body);
        EXPECT_LT(reply.status, 300) << method << ' ' << path << ": " << reply.raw;
        return reply.body;
    }
    // A ready meeting with one of the server's scripted conversations.
    QString createMeeting(const std::string& name, int variant)
    {
        const json created = call("POST", "/v1/meetings",
                                  {{"displayName", name},
                                   {"folderId", nullptr},
                                   {"includeCamera", false},
                                   {"includeSystemAudio", false}});
        // An answer without an id gives an empty string here, and the paths built from it would
        // then name no meeting.
        const std::string id = created.value("id", "");
        call("POST", "/__test/process/" + id + "/complete", {{"status", "ready"}, {"variant", variant}});
        return QString::fromStdString(id);
    }
    void setUpdatedAt(const QString& id, qint64 updatedAt) const
    {
        call("POST", "/__test/meetings/" + id.toStdString() + "/times", {{"updatedAt", updatedAt}});
    }
    // ASSERT_EQ leaves only this helper, not the test that called it: when a rule is refused the
    // test is marked failed but runs on. The rule is sent without the account's token.
    void fault(const json& rule) const { ASSERT_EQ(m_server.call("POST", "/__test/faults", "", rule).status, 201); }
    // How many bundles the server was asked for.
    int bundleRequests() const
    {
        // The log covers the server's whole life, over several containers too, so the tests
        // compare running totals.
        const json log = m_server.call("GET", "/__test/requests").body;
        int count = 0;
        for (const json& request : log["requests"]) {
            const std::string path = request.value("path", "");
            // The prefix "/v1/meetings/" is 13 characters long, so the search for a further slash
            // starts at the id. "/v1/meetings/m1" counts; "/v1/meetings/m1/speakers" and the plain
            // list "/v1/meetings" do not.
            if (request.value("method", "") == "GET" && path.rfind("/v1/meetings/", 0) == 0 &&
                path.find('/', 13) == std::string::npos)
                ++count;
        }
        return count;
    }

    // Read from the current container on every call. A reference kept across m_container.reset()
    // would dangle.
    TranscriptIndexFiller& filler() { return m_container->read(transcriptIndexFillerProvider); }
    AccountStore& store() { return m_container->read(accountStoreProvider); }
    // Needs a signed-in account: index() is null after a sign-out.
    QList<TranscriptHit> search(const QString& text) { return store().index()->search(text); }
    // Keeps only the hits in spoken lines. A word that a summary repeats would otherwise raise the
    // count.
    QList<TranscriptHit> segmentHits(const QString& text)
    {
        QList<TranscriptHit> hits = search(text);
        hits.removeIf([](const TranscriptHit& hit) { return hit.kind != TranscriptHitKind::segment; });
        return hits;
    }
    // Lists each meeting once, in the order of its first hit, so a meeting hit in both a segment
    // and its summary still gives one id.
    QStringList meetingsFound(const QString& text)
    {
        QStringList ids;
        for (const TranscriptHit& hit : search(text)) {
            if (!ids.contains(hit.meetingId))
                ids.append(hit.meetingId);
        }
        return ids;
    }
    // Both counts are needed: the ready count can reach its value from the meeting list alone,
    // before any bundle is indexed. Waiting also runs the event loop, which lets the fetches
    // proceed. Returns false when the time runs out.
    bool filled(int ready)
    {
        return QTest::qWaitFor([&] { return filler().readyCount() == ready && filler().indexedCount() == ready; },
                               kWaitMs);
    }
    // Changes made directly on the server need this before a test looks for them. The new list
    // arrives later, so callers wait afterwards.
    void refreshList()
    {
        invalidateAllMeetings(*m_container);
    }

    // Destruction runs from the bottom up: the container goes first, while its data folder and the
    // server still exist.
    DevServer m_server;
    QTemporaryDir m_data;
    std::string m_token;
    std::unique_ptr<ProviderContainer> m_container;
};

TEST_F(TranscriptIndexFillerTest, EveryReadyMeetingIsIndexedAndAWordFindsItsOneMeetingAndSegment)
{
    const QString budget = createMeeting("Budget", 0);
    const QString design = createMeeting("Design", 1);
    const QString release = createMeeting("Release", 2);
    ASSERT_TRUE(filled(3));
    EXPECT_FALSE(filler().isFilling());

    // "usability" is said once, in the design review's sixth line (its summary says it too).
    const QList<TranscriptHit> hits = segmentHits(QStringLiteral("usability"));
    EXPECT_EQ(meetingsFound(QStringLiteral("usability")), QStringList{design});
    // Stops the test here unless there is exactly one hit, since the lines below read hits[0].
    ASSERT_EQ(hits.size(), 1);
    EXPECT_EQ(hits[0].meetingId, design);
    EXPECT_EQ(hits[0].meetingName, QStringLiteral("Design"));
    EXPECT_EQ(hits[0].segmentId, QStringLiteral("seg_6"));
    const MeetingBundle bundle = runTask(apiClient(*m_container).getMeeting(design));
    // Segment ids count from one and the list from zero, so seg_6 is at index 5. Times and speaker
    // are compared with the server's own bundle instead of fixed numbers.
    const TranscriptSegment& segment = bundle.transcript->segments[5];
    EXPECT_EQ(hits[0].startMs, segment.startMs);
    EXPECT_EQ(hits[0].endMs, segment.endMs);
    EXPECT_EQ(hits[0].speakerId, segment.speakerId);

    EXPECT_EQ(meetingsFound(QStringLiteral("\"upload service\"")), QStringList{release});
    EXPECT_EQ(meetingsFound(QStringLiteral("spreadsheet")), QStringList{budget});
    // The onboarding flow comes up in two of them.
    EXPECT_EQ(meetingsFound(QStringLiteral("\"onboarding flow\"")).size(), 2);
}

TEST_F(TranscriptIndexFillerTest, ARenamedSpeakerAndAChangedTranscriptAreFoundAfterARefresh)
{
    const QString budget = createMeeting("Budget", 0);
    const QString design = createMeeting("Design", 1);
    ASSERT_TRUE(filled(2));
    // The name must be absent at first, or finding it later would not prove that the rename
    // arrived.
    EXPECT_TRUE(search(QStringLiteral("Rosalind")).isEmpty());

    call("PATCH", "/v1/meetings/" + design.toStdString() + "/speakers",
         {{"speakerId", "speaker_2"}, {"displayName", "Rosalind Ek"}});
    // The same meeting, now with the release conversation.
    call("POST", "/__test/process/" + budget.toStdString() + "/complete", {{"status", "ready"}, {"variant", 2}});
    // Set after both changes, so these values stand whatever the calls above did to the times.
    setUpdatedAt(design, 4'000'000'000'000);
    setUpdatedAt(budget, 4'000'000'000'001);
    refreshList();
    // The counts were already 2 before the refresh, so filled(2) alone could pass on the old
    // state. Waiting for the new name first shows that the design review was indexed again.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !search(QStringLiteral("Rosalind")).isEmpty(); }, kWaitMs));
    ASSERT_TRUE(filled(2));

    const QList<TranscriptHit> usability = segmentHits(QStringLiteral("usability"));
    ASSERT_EQ(usability.size(), 1);
    EXPECT_EQ(usability[0].speakerName, QStringLiteral("Rosalind Ek"));
    EXPECT_EQ(meetingsFound(QStringLiteral("Rosalind")), QStringList{design});
    EXPECT_EQ(meetingsFound(QStringLiteral("\"upload service\"")), QStringList{budget});
    // The budget meeting's earlier conversation has to be replaced, not added to: its old words
    // may no longer be found.
    EXPECT_TRUE(search(QStringLiteral("spreadsheet")).isEmpty());
}

TEST_F(TranscriptIndexFillerTest, ADeletedMeetingLeavesTheIndex)
{
    createMeeting("Budget", 0);
    const QString design = createMeeting("Design", 1);
    ASSERT_TRUE(filled(2));
    ASSERT_EQ(segmentHits(QStringLiteral("usability")).size(), 1);

    call("DELETE", "/v1/meetings/" + design.toStdString());
    refreshList();
    // Here the counts must fall from 2 to 1, so this wait cannot pass on the state before the
    // deletion.
    ASSERT_TRUE(filled(1));
    EXPECT_TRUE(search(QStringLiteral("usability")).isEmpty());
    EXPECT_FALSE(store().index()->indexedMeetings().contains(design));
    EXPECT_FALSE(store().bundles()->load(design).has_value());
    EXPECT_EQ(segmentHits(QStringLiteral("spreadsheet")).size(), 1);
}

TEST_F(TranscriptIndexFillerTest, FailedBundleRequestsLeaveTheIndexConsistentAndAreCaughtUpLater)
{
    const QString budget = createMeeting("Budget", 0);
    const QString design = createMeeting("Design", 1);
    const QString release = createMeeting("Release", 2);
    // The design review's bundle fails twice, once with an error and once with no answer at all.
    fault({{"method", "GET"}, {"path", "^/v1/meetings/" + design.toStdString() + "$"}, {"status", 500}});
    fault({{"method", "GET"}, {"path", "^/v1/meetings/" + design.toStdString() + "$"}, {"drop", true}});
    fault({{"method", "GET"}, {"path", "^/v1/meetings/" + release.toStdString() + "$"}, {"status", 503}});
    filler().retryTimer()->stop();
    // One day, 24 * 3600 * 1000 = 86,400,000 ms, keeps the timer from firing by itself during the
    // test. The rounds below are started by hand.
    filler().retryTimer()->setInterval(24 * 3600 * 1000);

    // Waits for the state after the first round: three meetings known, and only the budget one
    // indexed because the other two requests failed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return filler().indexedCount() == 1 && filler().readyCount() == 3; },
                                kWaitMs));
    // Nothing of the failed meetings is in the index, and what is there is whole.
    EXPECT_EQ(meetingsFound(QStringLiteral("spreadsheet")), QStringList{budget});
    EXPECT_TRUE(search(QStringLiteral("usability")).isEmpty());
    EXPECT_TRUE(search(QStringLiteral("\"upload service\"")).isEmpty());
    EXPECT_EQ(store().index()->indexedMeetings().keys(), QStringList{budget});
    EXPECT_TRUE(filler().isFilling());
    EXPECT_TRUE(filler().retryTimer()->isActive());

    // The next round asks again: one more failure for the design review, then it catches up.
    QMetaObject::invokeMethod(filler().retryTimer(), "timeout");
    ASSERT_TRUE(QTest::qWaitFor([&] { return filler().indexedCount() == 2; }, kWaitMs));
    EXPECT_TRUE(filler().retryTimer()->isActive());
    // QTimer's timeout is a private signal that outside code cannot emit, so it is invoked by
    // name. The connected slots run as if the interval had passed.
    QMetaObject::invokeMethod(filler().retryTimer(), "timeout");
    ASSERT_TRUE(filled(3));
    EXPECT_EQ(meetingsFound(QStringLiteral("usability")), QStringList{design});
    EXPECT_EQ(meetingsFound(QStringLiteral("\"upload service\"")), QStringList{release});
}

TEST_F(TranscriptIndexFillerTest, NothingIsFetchedWhileATakeRunsAndFillingGoesOnAfterIt)
{
    // Set before the first meeting exists, so that no fetch can slip in ahead of the pause.
    m_container->read(takeRunningProvider).set(true);
    createMeeting("Budget", 0);
    createMeeting("Design", 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return filler().readyCount() == 2; }, kWaitMs));
    // Fetches start as soon as the list says what to do: none has, and none asked the server.
    EXPECT_TRUE(filler().isPaused());
    EXPECT_EQ(filler().indexedCount(), 0);
    // The server's log is checked as well as the index, since a bundle could be requested without
    // being indexed yet.
    EXPECT_EQ(bundleRequests(), 0);

    m_container->read(takeRunningProvider).set(false);
    ASSERT_TRUE(filled(2));
    EXPECT_EQ(bundleRequests(), 2);
}

TEST_F(TranscriptIndexFillerTest, ARestartGoesOnFromWhatTheLastRunIndexed)
{
    createMeeting("Budget", 0);
    createMeeting("Design", 1);
    ASSERT_TRUE(filled(2));
    EXPECT_EQ(bundleRequests(), 2);
    // Ends the first run. The data folder belongs to the fixture and stays, and the old container
    // is gone before another opens the same files.
    m_container.reset();

    const QString release = createMeeting("Release", 2);
    m_container = makeContainer();
    signIn(*m_container);
    ASSERT_TRUE(filled(3));
    // Only the meeting the last run had not seen was fetched.
    EXPECT_EQ(bundleRequests(), 3);
    EXPECT_EQ(meetingsFound(QStringLiteral("\"upload service\"")), QStringList{release});
    EXPECT_EQ(segmentHits(QStringLiteral("usability")).size(), 1);
}

TEST_F(TranscriptIndexFillerTest, SignOutRemovesTheAccountsIndexAndKeptBundles)
{
    createMeeting("Design", 1);
    ASSERT_TRUE(filled(1));
    // Taken while the account is signed in, because the path is still needed after the sign-out to
    // check that the folder is gone.
    const QString folder = store().folder();
    ASSERT_TRUE(QFileInfo::exists(QDir(folder).filePath(QStringLiteral("transcripts.db"))));
    ASSERT_TRUE(QFileInfo::exists(QDir(folder).filePath(QStringLiteral("bundles.db"))));

    m_container->read(authTokenProvider).set(std::nullopt);
    m_container->read(authUserProvider).set(std::nullopt);
    // There is no wait before these checks: the index must be closed and the folder removed by the
    // time the two set calls return.
    EXPECT_EQ(store().index(), nullptr);
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_EQ(filler().readyCount(), 0);
}

TEST_F(TranscriptIndexFillerTest, AKeptBundleIsShownWhenNoAnswerComesButNotAfterAStatus)
{
    const QString design = createMeeting("Design", 1);
    auto entry = m_container->read(meetingBundleProvider).watch(MeetingBundleQuery{design, std::nullopt});
    const MeetingBundle fetched = runTask(entry->result());
    EXPECT_FALSE(store().isOffline(design));

    // A request that gets no answer says nothing about the meeting: the kept copy is shown.
    // Every attempt: the network layer sends a GET again once when its connection closes.
    fault({{"method", "GET"}, {"path", "^/v1/meetings/" + design.toStdString() + "$"}, {"drop", true}, {"count", -1}});
    // The wait below relies on the entry counting as loading once invalidate() returns; otherwise
    // it would pass at once on the earlier result.
    entry->invalidate();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !entry->state().isLoading(); }, kWaitMs));
    ASSERT_TRUE(entry->state().value.has_value());
    EXPECT_FALSE(entry->state().hasError());
    EXPECT_EQ(*entry->state().value, fetched);
    EXPECT_TRUE(store().isOffline(design));

    // Back: the fresh bundle ends the offline copy.
    ASSERT_EQ(m_server.call("DELETE", "/__test/faults").status, 200);
    // The rule with count -1 does not run out, so it had to be deleted before this request could
    // be answered.
    entry->invalidate();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !entry->state().isLoading(); }, kWaitMs));
    EXPECT_FALSE(store().isOffline(design));

    // A status is the server's answer and stands, a 4xx as a 5xx.
    for (const int status : {404, 500}) {
        fault({{"method", "GET"}, {"path", "^/v1/meetings/" + design.toStdString() + "$"}, {"status", status}});
        entry->invalidate();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !entry->state().isLoading(); }, kWaitMs));
        // A kept copy exists at this point, yet the error has to show and the meeting must not
        // count as offline.
        EXPECT_TRUE(entry->state().hasError()) << status;
        EXPECT_FALSE(store().isOffline(design)) << status;
    }

    // No server at all.
    m_server.stop();
    // With the server stopped the kept copy is shown again, which also proves that the 404 and the
    // 500 before it did not remove that copy.
    entry->invalidate();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !entry->state().isLoading(); }, kWaitMs));
    EXPECT_FALSE(entry->state().hasError()) << entry->state().errorText.toStdString();
    EXPECT_TRUE(store().isOffline(design));
}

} // namespace
} // namespace vorlen::test
