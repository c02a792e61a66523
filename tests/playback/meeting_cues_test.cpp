// Meeting cues against the reference server, with the legacy entries in a settings file.

#include "playback_test_support.h"
#include "run_task.h"
#include "vorlen_client/framework/provider_container.h"
#include "vorlen_client/providers/api_client_provider.h"
#include "vorlen_client/providers/auth_providers.h"
#include "vorlen_client/providers/meeting_cues_provider.h"
#include "vorlen_models/meeting_cue_kind.h"

#include <QSettings>
#include <QTemporaryDir>

namespace vorlen::test {
namespace {

// Replaces the server address and the settings store in the container, so the cue controller works
// against the reference server and a file in a temporary folder, not the user's own settings.
class MeetingCuesTest : public PlaybackServerTest
{
protected:
    MeetingCuesTest()
    {
        // The lambdas below capture copies of the address and the path, so they don't depend on
        // locals of this constructor when the container calls them later.
        const QString url = baseUrl();
        m_container.overrideWith(apiBaseUrlProvider, [url](ProviderContainer&) {
            return std::make_unique<StateProvider<QString>>(url);
        });
        const QString path = settingsPath();
        m_container.overrideWith(meetingCuesProvider, [path](ProviderContainer& container) {
            return createMeetingCuesFamily(
                container, [path] { return std::make_unique<QSettings>(path, QSettings::IniFormat); });
        });
        m_container.read(authTokenProvider).set(QString::fromStdString(m_token));
    }

    QString settingsPath() const { return m_dir.filePath(QStringLiteral("settings.ini")); }
    // Gives a new object per call; QSettings cannot be copied, so the temporary has to be returned
    // directly. Objects on the same file in one process see each other's changes at once, so a
    // value stored here is visible to the controller's own QSettings.
    QSettings settings() const { return QSettings(settingsPath(), QSettings::IniFormat); }

    // Callers must keep the handle, since the family drops a controller once nobody watches it.
    // The wait uses EXPECT because ASSERT works only in functions that return void.
    MeetingCuesFamily::Handle loaded(const QString& meetingId)
    {
        MeetingCuesFamily::Handle cues = m_container.read(meetingCuesProvider).watch(meetingId);
        EXPECT_TRUE(waitUntil([&] { return cues->isLoaded(); }));
        return cues;
    }

    // Asks the server directly, past the controller under test, so that its own list cannot hide
    // what was really stored.
    nlohmann::json serverCues(const QString& meetingId)
    {
        return m_server.call("GET", "/v1/meetings/" + meetingId.toStdString() + "/cues", m_token).body;
    }
    void addOnServer(const QString& meetingId, qint64 position)
    {
        m_server.call("POST", "/v1/meetings/" + meetingId.toStdString() + "/cues", m_token,
                      nlohmann::json{{"kind", "mark"}, {"positionMs", position}});
    }

    QTemporaryDir m_dir;
    // Declared after m_dir and so destroyed before it: the settings folder still exists while the
    // providers go away.
    ProviderContainer m_container;
};

QList<qint64> positions(const QList<MeetingCue>& cues)
{
    QList<qint64> result;
    for (const MeetingCue& cue : cues)
        result.append(cue.positionMs);
    return result;
}

TEST_F(MeetingCuesTest, StoredCuesMoveToAnEmptyServerInTheirOrderAndTheEntryGoes)
{
    const QString id = createMeeting("Legacy");
    const QString key = MeetingCuesController::legacyKey(id);
    // Stored before the first watch, because loading is what moves the entry. The positions 90000,
    // 10000, 50000 are out of order and must be listed as 10000, 50000, 90000, which puts "Third"
    // last.
    settings().setValue(key, QStringLiteral(R"([
        {"id": "a", "positionMs": 90000, "kind": "note", "text": "Third"},
        {"id": "b", "positionMs": 10000, "kind": "mark"},
        {"id": "c", "positionMs": 50000, "kind": "mark"}])"));

    const auto cues = loaded(id);
    EXPECT_EQ(positions(cues->cues()), (QList<qint64>{10000, 50000, 90000}));
    EXPECT_EQ(cues->cues().last().text, QStringLiteral("Third"));
    EXPECT_FALSE(settings().contains(key));
    EXPECT_EQ(serverCues(id).size(), 3u);
}

// The two lists are not merged: with 30000 on the server, the stored cue at 1000 is dropped along
// with its entry and is not sent.
TEST_F(MeetingCuesTest, CuesOnTheServerOnlyRemoveTheStoredEntry)
{
    const QString id = createMeeting("Both");
    addOnServer(id, 30000);
    const QString key = MeetingCuesController::legacyKey(id);
    settings().setValue(key, QStringLiteral(R"([{"id": "x", "positionMs": 1000, "kind": "mark"}])"));

    const auto cues = loaded(id);
    EXPECT_EQ(positions(cues->cues()), (QList<qint64>{30000}));
    EXPECT_FALSE(settings().contains(key));
    EXPECT_EQ(serverCues(id).size(), 1u) << "nothing created";
}

TEST_F(MeetingCuesTest, AnUnreadableEntryLeavesAnEmptyListAndTheEntryInPlace)
{
    const QString id = createMeeting("Broken");
    const QString key = MeetingCuesController::legacyKey(id);
    // The closing bracket is missing, so the text as a whole is not valid JSON. Loading must still
    // finish, as loaded() waits for it, and the entry stays so that a failed read doesn't destroy
    // the only copy.
    settings().setValue(key, QStringLiteral("[{\"positionMs\": 5}"));
    const auto cues = loaded(id);
    EXPECT_TRUE(cues->cues().isEmpty());
    EXPECT_TRUE(settings().contains(key));
}

TEST_F(MeetingCuesTest, AddsInPositionOrderAfterTheServerConfirmsAndRemoves)
{
    const QString id = createMeeting("Adds");
    addOnServer(id, 30000);
    addOnServer(id, 120000);
    const auto cues = loaded(id);
    ASSERT_EQ(cues->cues().size(), 2);
    EXPECT_FALSE(settings().contains(MeetingCuesController::legacyKey(id))) << "nothing written";

    const MeetingCue mark = runTask(cues->addMark(90000));
    EXPECT_EQ(mark.kind, MeetingCueKind::mark);
    // 90000 lands between 30000 and 120000 and not at the end: position decides the place, not the
    // time of adding.
    EXPECT_EQ(positions(cues->cues()), (QList<qint64>{30000, 90000, 120000}));
    const MeetingCue note = runTask(cues->addNote(1000, QStringLiteral("Start")));
    EXPECT_EQ(cues->cues().first(), note);

    try {
        runTask(cues->remove(QStringLiteral("no-such-cue")));
    } catch (const std::exception&) {
        // The server may refuse an unknown id; either way the list stays.
    }
    EXPECT_EQ(cues->cues().size(), 4) << "an unknown id changes nothing";
    // Uses the id of the cue that addMark() returned, so that cue must carry the id the server
    // knows.
    runTask(cues->remove(mark.id));
    EXPECT_EQ(positions(cues->cues()), (QList<qint64>{1000, 30000, 120000}));
    EXPECT_EQ(serverCues(id).size(), 3u);

    // A failed add leaves the list as it was.
    m_server.call("POST", "/__test/faults", m_token,
                  nlohmann::json{{"method", "POST"}, {"path", "/cues$"}, {"status", 500}, {"count", 1}});
    // The fault answers one POST to a path ending in /cues with status 500. The add has to throw,
    // and the list must keep its 3 cues without one at 5.
    EXPECT_ANY_THROW(runTask(cues->addMark(5)));
    EXPECT_EQ(cues->cues().size(), 3);
}

TEST_F(MeetingCuesTest, OneControllerPerMeetingDroppedWhenUnwatched)
{
    const QString id = createMeeting("Family");
    auto first = loaded(id);
    auto again = m_container.read(meetingCuesProvider).watch(id);
    EXPECT_EQ(first.get(), again.get());
    // Both handles have to go before the controller does. peek() only looks, so its nullptr shows
    // that none is left.
    first.reset();
    again.reset();
    EXPECT_EQ(m_container.read(meetingCuesProvider).peek(id), nullptr);
    // Added while no controller exists, so the new one can only know this cue by loading again.
    addOnServer(id, 4000);
    const auto fresh = loaded(id);
    EXPECT_EQ(positions(fresh->cues()), (QList<qint64>{4000})) << "watched again, loaded again";
}

} // namespace
} // namespace vorlen::test
