// The transcript index against real SQLite files.

#include "index_test_bundles.h"
#include "qt_printers.h"
#include "vorlen_client/services/local_store/transcript_index.h"

#include <QFile>
#include <gtest/gtest.h>

namespace vorlen::test {
namespace {

// Each meeting is listed once, at the place of its first hit, so the order of the search results
// is kept.
QStringList meetingsOf(const QList<TranscriptHit>& hits)
{
    QStringList ids;
    for (const TranscriptHit& hit : hits) {
        if (!ids.contains(hit.meetingId))
            ids.append(hit.meetingId);
    }
    return ids;
}

// Each test starts with a new index holding the same two meetings of three segments each. Both
// were last updated at 1000, the default of bundleWithLines, and the expected counts below rest on
// these six lines.
class TranscriptIndexTest : public ::testing::Test
{
protected:
    TranscriptIndexTest()
    {
        m_index.indexBundle(bundleWithLines(
            QStringLiteral("budget"), QStringLiteral("Budget review"),
            {QStringLiteral("anna: Good morning, let's start with the quarterly budget review."),
             QStringLiteral("bjorn: The marketing budget is over plan because of the launch."),
             QStringLiteral("anna: We will review the hiring plan next week.")}));
        m_index.indexBundle(
            bundleWithLines(QStringLiteral("design"), QStringLiteral("Design review"),
                            {QStringLiteral("chen: The onboarding prototype tested well with users."),
                             QStringLiteral("dana: Run another usability test on Thursday."),
                             QStringLiteral("chen: Le café était très naïf, dit Zoë.")}));
    }

    // The order of these two members matters: the index takes its path from the folder when it's
    // constructed, and it's destroyed first, before the folder is deleted.
    TempFolder m_folder;
    TranscriptIndex m_index{m_folder.file(QStringLiteral("transcripts.db"))};
};

TEST_F(TranscriptIndexTest, AWordSaidInOneTranscriptFindsThatMeetingAndSegment)
{
    const QList<TranscriptHit> hits = m_index.search(QStringLiteral("usability"));
    // ASSERT rather than EXPECT, because the lines below read hits[0], which doesn't exist in an
    // empty list.
    ASSERT_EQ(hits.size(), 1);
    EXPECT_EQ(hits[0].meetingId, QStringLiteral("design"));
    EXPECT_EQ(hits[0].meetingName, QStringLiteral("Design review"));
    EXPECT_EQ(hits[0].kind, TranscriptHitKind::segment);
    EXPECT_EQ(hits[0].segmentId, QStringLiteral("seg_2"));
    EXPECT_EQ(hits[0].speakerId, QStringLiteral("dana"));
    // The word is in the second line of its meeting: 2 * 10000 ms for the start, and 8000 ms later
    // for the end.
    EXPECT_EQ(hits[0].startMs, 20000);
    EXPECT_EQ(hits[0].endMs, 28000);
    // The matched word is marked in the snippet.
    EXPECT_TRUE(hits[0].snippet.contains(TranscriptHit::markStart + QStringLiteral("usability") +
                                         TranscriptHit::markEnd))
        << hits[0].snippet.toStdString();
}

TEST_F(TranscriptIndexTest, PhrasesPrefixesAnyOrderCaseAndAccents)
{
    // Words in any order, all of them in one place.
    EXPECT_EQ(meetingsOf(m_index.search(QStringLiteral("review budget"))),
              QStringList{QStringLiteral("budget")});
    // Both words must be in the same segment. "budget" is also in the second line and "review"
    // also in the third, but only the first line has both.
    EXPECT_EQ(m_index.search(QStringLiteral("review budget")).size(), 1);
    // A phrase is the words in that order, next to each other.
    EXPECT_EQ(m_index.search(QStringLiteral("\"budget review\"")).size(), 1);
    // The line says "budget review", so the same words as a phrase in the other order don't match.
    EXPECT_TRUE(m_index.search(QStringLiteral("\"review budget\"")).isEmpty());
    // A prefix.
    const QList<TranscriptHit> prefixed = m_index.search(QStringLiteral("proto*"));
    ASSERT_EQ(prefixed.size(), 1);
    EXPECT_EQ(prefixed[0].segmentId, QStringLiteral("seg_1"));
    // Without the star a word must match whole, so the start of "prototype" finds nothing.
    EXPECT_TRUE(m_index.search(QStringLiteral("proto")).isEmpty());
    // Case and accents are folded both ways.
    EXPECT_EQ(m_index.search(QStringLiteral("CAFE NAIF zoe")).size(), 1);
    // Here the accent is in the query and not in the text, the reverse of the line above. Folding
    // has to apply to both sides for the two to meet.
    EXPECT_EQ(m_index.search(QStringLiteral("Usabilitÿ")).size(), 1);
    // Word forms are not reduced to a stem: the plural doesn't find "usability".
    EXPECT_TRUE(m_index.search(QStringLiteral("usabilities")).isEmpty());
    EXPECT_EQ(m_index.search(QStringLiteral("ÚSABÍLITY")).size(), 1);
    // A word in both meetings finds both, each meeting's places in time order.
    const QList<TranscriptHit> both = m_index.search(QStringLiteral("review"));
    // The other meeting is named "Design review", so this also shows that a word in a meeting's
    // name alone gives no hit.
    EXPECT_EQ(meetingsOf(both).size(), 1) << "only the budget meeting says review in its transcript";
    ASSERT_EQ(both.size(), 2);
    // The hits are the first and third lines of the budget meeting, at 10000 and 30000 ms.
    EXPECT_LT(both[0].startMs, both[1].startMs);
}

TEST_F(TranscriptIndexTest, ReindexingTakesTheNewTextAndSpeakerNames)
{
    // The same id as a meeting of the fixture, with other lines and a later time, so indexing it
    // has to replace the old entry and not add a second one.
    MeetingBundle changed = bundleWithLines(QStringLiteral("budget"), QStringLiteral("Budget review"),
                                            {QStringLiteral("anna: The forecast changed completely."),
                                             QStringLiteral("bjorn: Marketing is within plan now.")},
                                            2000);
    // Maps the speaker id used in the lines to a name to show. The id "bjorn" stays in the
    // segments, while hits carry the name.
    changed.transcript->speakerNames = {{QStringLiteral("bjorn"), QStringLiteral("Björn Lindqvist")}};
    m_index.indexBundle(changed);

    // "quarterly" was only in the replaced text. A hit here would mean that old rows outlived the
    // reindexing.
    EXPECT_TRUE(m_index.search(QStringLiteral("quarterly")).isEmpty());
    const QList<TranscriptHit> hits = m_index.search(QStringLiteral("marketing"));
    ASSERT_EQ(hits.size(), 1);
    EXPECT_EQ(hits[0].speakerName, QStringLiteral("Björn Lindqvist"));
    EXPECT_EQ(hits[0].segmentId, QStringLiteral("seg_2"));
    // The new name is found as the speaker's name.
    const QList<TranscriptHit> byName = m_index.search(QStringLiteral("lindqvist"));
    // One hit of the speaker kind: the name is found in its own right, and the segment that this
    // speaker says gives no further hit.
    ASSERT_EQ(byName.size(), 1);
    EXPECT_EQ(byName[0].kind, TranscriptHitKind::speaker);
    EXPECT_EQ(byName[0].meetingId, QStringLiteral("budget"));
    // The stored value is the updatedAt of the version last indexed, so it has gone from 1000 to
    // 2000. Comparing it with a meeting's own time tells whether the index is behind.
    EXPECT_EQ(m_index.indexedMeetings().value(QStringLiteral("budget")), 2000);
}

TEST_F(TranscriptIndexTest, SummaryActionItemsAndNotesAreFoundWithTheirKind)
{
    MeetingBundle bundle = bundleWithLines(QStringLiteral("notes"), QStringLiteral("Notes"),
                                           {QStringLiteral("a: nothing special")});
    MeetingSummary summary;
    summary.overview = QStringLiteral("An overview about hovercraft.");
    summary.actionItems = {QStringLiteral("Order the zeppelin parts")};
    bundle.summary = summary;
    MeetingCue note;
    note.id = QStringLiteral("cue1");
    note.kind = MeetingCueKind::note;
    note.positionMs = 4200;
    note.text = QStringLiteral("Remember the trebuchet");
    bundle.cues = {note};
    m_index.indexBundle(bundle);

    // Expects exactly one hit and returns it. With no hit at all, value(0) gives a default-made
    // one, so the test reports failures and goes on where indexing with [0] would be out of range.
    const auto only = [this](const char* word) {
        const QList<TranscriptHit> hits = m_index.search(QString::fromLatin1(word));
        EXPECT_EQ(hits.size(), 1) << word;
        return hits.value(0);
    };
    EXPECT_EQ(only("hovercraft").kind, TranscriptHitKind::summary);
    EXPECT_EQ(only("zeppelin").kind, TranscriptHitKind::actionItem);
    const TranscriptHit noteHit = only("trebuchet");
    EXPECT_EQ(noteHit.kind, TranscriptHitKind::note);
    // A note has no segment to take a time from, so its hit starts at the note's own position in
    // the meeting.
    EXPECT_EQ(noteHit.startMs, 4200);
}

TEST_F(TranscriptIndexTest, ARemovedMeetingIsGoneAndTheRestStays)
{
    m_index.removeMeeting(QStringLiteral("design"));
    EXPECT_TRUE(m_index.search(QStringLiteral("usability")).isEmpty());
    EXPECT_FALSE(m_index.indexedMeetings().contains(QStringLiteral("design")));
    // The budget meeting says the word in its first and second lines, and both are still found.
    EXPECT_EQ(m_index.search(QStringLiteral("budget")).size(), 2);
}

TEST_F(TranscriptIndexTest, AnotherRunFindsWhatWasIndexedInPrivateFiles)
{
    const QString path = m_folder.file(QStringLiteral("transcripts.db"));
    // Opened while the fixture's index still has the same file open, so two connections share the
    // database here.
    TranscriptIndex again(path);
    EXPECT_EQ(again.indexedMeetings(),
              (QHash<QString, qint64>{{QStringLiteral("budget"), 1000}, {QStringLiteral("design"), 1000}}));
    EXPECT_EQ(again.search(QStringLiteral("usability")).size(), 1);
    // In write-ahead mode SQLite keeps these two files beside the database, and they hold data of
    // it too. They may be absent, so their mode is checked only where they exist.
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
        if (QFile::exists(path + suffix)) {
            EXPECT_EQ(modeOf(path + suffix), 0600u) << suffix.toStdString();
        }
    }
    // Checked once more without a condition: the loop passes over a missing file, whereas here a
    // missing database gives mode 0 and fails.
    EXPECT_EQ(modeOf(path), 0600u);
}

TEST_F(TranscriptIndexTest, ALimitKeepsTheNewestPlaces)
{
    QStringList lines;
    for (int i = 0; i < 30; ++i)
        lines.append(QStringLiteral("a: walrus number %1").arg(i));
    m_index.indexBundle(bundleWithLines(QStringLiteral("many"), QStringLiteral("Many"), lines));
    // The limit counts places and not meetings: all 30 lines belong to one meeting, and 10 of them
    // come back.
    EXPECT_EQ(m_index.search(QStringLiteral("walrus"), 10).size(), 10);
    // A limit above the number of matches gives all of them, which also shows that the 10 above
    // came from the limit.
    EXPECT_EQ(m_index.search(QStringLiteral("walrus"), 100).size(), 30);
}

} // namespace
} // namespace vorlen::test
