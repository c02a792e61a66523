/*
 * Maintains a full-text index of meetings in SQLite and answers searches from it. Writing replaces
 * all passages of a meeting inside one transaction, while triggers carry each inserted or deleted
 * passage into the FTS5 table, so passages is the table to write to. Searching turns the typed
 * text into a match expression, reads the newest matching rows and then groups them by meeting.
 * The methods share one set of prepared statements, const ones included, so calls on one index
 * must not overlap.
 */
#include "vorlen_client/services/local_store/transcript_index.h"

#include "vorlen_client/services/local_store/match_expression.h"
#include "vorlen_client/services/local_store/sqlite_database.h"
#include "vorlen_client/services/local_store/sqlite_statement.h"
#include "vorlen_models/meeting_bundle.h"

#include <algorithm>
#include <stdexcept>

namespace vorlen {

namespace {

constexpr int kSchemaVersion = 1;

// Passages live in a plain table keyed by meeting, so that a meeting's rows go in one indexed
// delete; the FTS5 table holds only the words and follows it through the triggers.
const char* const kSchema = R"sql(
CREATE TABLE IF NOT EXISTS meetings(
    id TEXT PRIMARY KEY,
    name TEXT NOT NULL,
    start_ms INTEGER NOT NULL,
    updated_at INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS passages(
    id INTEGER PRIMARY KEY,
    meeting_id TEXT NOT NULL,
    kind INTEGER NOT NULL,
    segment_id TEXT NOT NULL,
    speaker_id TEXT NOT NULL,
    speaker_name TEXT NOT NULL,
    start_ms INTEGER NOT NULL,
    end_ms INTEGER NOT NULL,
    text TEXT NOT NULL);
CREATE INDEX IF NOT EXISTS passages_by_meeting ON passages(meeting_id);
CREATE VIRTUAL TABLE IF NOT EXISTS passage_text USING fts5(
    text, content='passages', content_rowid='id',
    tokenize='unicode61 remove_diacritics 2', prefix='2 3');
CREATE TRIGGER IF NOT EXISTS passages_added AFTER INSERT ON passages BEGIN
    INSERT INTO passage_text(rowid, text) VALUES (new.id, new.text);
END;
CREATE TRIGGER IF NOT EXISTS passages_removed AFTER DELETE ON passages BEGIN
    INSERT INTO passage_text(passage_text, rowid, text) VALUES ('delete', old.id, old.text);
END;
)sql";

} // namespace

// The statements are prepared once and reused. Preparing fails on a missing table, so this is
// built only after the schema has run.
struct TranscriptIndex::Statements
{
    // SQLite does not reorder a CROSS JOIN, so the search walks the full-text matches first and
    // looks up passage and meeting by key. Descending rowid puts the latest inserted passages
    // first, which lets LIMIT stop early without ranking every match.
    explicit Statements(sqlite3* db)
        : deletePassages(db, "DELETE FROM passages WHERE meeting_id = ?1"),
          deleteMeeting(db, "DELETE FROM meetings WHERE id = ?1"),
          upsertMeeting(db, "INSERT OR REPLACE INTO meetings(id, name, start_ms, updated_at) "
                            "VALUES (?1, ?2, ?3, ?4)"),
          insertPassage(db, "INSERT INTO passages(meeting_id, kind, segment_id, speaker_id, speaker_name, "
                            "start_ms, end_ms, text) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)"),
          listMeetings(db, "SELECT id, updated_at FROM meetings"),
          search(db, "SELECT p.meeting_id, m.name, m.start_ms, p.kind, p.segment_id, p.speaker_id, "
                     "p.speaker_name, p.start_ms, p.end_ms, "
                     "snippet(passage_text, 0, char(2), char(3), char(8230), 16) "
                     "FROM passage_text CROSS JOIN passages p ON p.id = passage_text.rowid "
                     "CROSS JOIN meetings m ON m.id = p.meeting_id "
                     "WHERE passage_text MATCH ?1 ORDER BY passage_text.rowid DESC LIMIT ?2")
    {}

    SqliteStatement deletePassages;
    SqliteStatement deleteMeeting;
    SqliteStatement upsertMeeting;
    SqliteStatement insertPassage;
    SqliteStatement listMeetings;
    SqliteStatement search;
};

TranscriptIndex::TranscriptIndex(const QString& path) : m_db(std::make_unique<SqliteDatabase>(path))
{
    m_db->exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;");
    {
        // The inner block finalizes this statement before the schema runs, so no read is left open
        // on the connection.
        SqliteStatement version(m_db->handle(), "PRAGMA user_version");
        version.step();
        const qint64 found = version.integer(0);
        // A new file reports 0, so 0 is accepted as well as the current version.
        if (found != 0 && found != kSchemaVersion)
            throw std::runtime_error("The transcript index was written by another version");
    }
    m_db->exec(kSchema);
    // Written after the schema, so a file whose setup failed still reports 0 and is set up again
    // at the next opening; IF NOT EXISTS skips what is already there.
    m_db->exec("PRAGMA user_version=1");
    m_statements = std::make_unique<Statements>(m_db->handle());
}

// Members are destroyed in reverse order of declaration, so the statements are finalized before
// their connection closes.
TranscriptIndex::~TranscriptIndex() = default;

void TranscriptIndex::indexBundle(const MeetingBundle& bundle)
{
    const Meeting& meeting = bundle.meeting;
    SqliteTransaction transaction(*m_db);
    // Old passages go first, and their trigger takes their words out of the full-text table. If
    // anything below throws, the transaction brings them back. The new rows get ids above all
    // remaining ones, which is why a meeting indexed again moves to the front of the results.
    m_statements->deletePassages.bind(1, meeting.id).run();
    const QString name = meeting.displayName.isEmpty() ? meeting.title : meeting.displayName;
    m_statements->upsertMeeting.bind(1, meeting.id)
        .bind(2, name)
        .bind(3, meeting.start)
        .bind(4, meeting.updatedAt)
        .run();

    SqliteStatement& insert = m_statements->insertPassage;
    // Blank text is skipped, so a passage row always has something besides white space. The text
    // itself is stored untrimmed.
    const auto add = [&](TranscriptHitKind kind, const QString& segmentId, const QString& speakerId,
                         const QString& speakerName, qint64 startMs, qint64 endMs, const QString& text) {
        if (text.trimmed().isEmpty())
            return;
        // The kind is stored as its enum number, so reordering TranscriptHitKind would change the
        // meaning of rows already written.
        insert.bind(1, meeting.id)
            .bind(2, qint64(kind))
            .bind(3, segmentId)
            .bind(4, speakerId)
            .bind(5, speakerName)
            .bind(6, startMs)
            .bind(7, endMs)
            .bind(8, text)
            .run();
    };
    if (bundle.transcript) {
        const Transcript& transcript = *bundle.transcript;
        QHash<QString, QString> names;
        for (const auto& [id, shown] : transcript.speakerNames)
            names.insert(id, shown);
        for (const TranscriptSegment& segment : transcript.segments) {
            // A name given to the speaker's id wins over the segment's own label, which serves
            // only when the id has no entry.
            const QString speaker = names.value(segment.speakerId, segment.speakerLabel);
            add(TranscriptHitKind::segment, segment.id, segment.speakerId, speaker, segment.startMs,
                segment.endMs, segment.text);
        }
        for (const auto& [id, shown] : transcript.speakerNames)
            add(TranscriptHitKind::speaker, {}, id, shown, 0, 0, shown);
    }
    if (bundle.summary) {
        const MeetingSummary& summary = *bundle.summary;
        add(TranscriptHitKind::summary, {}, {}, {}, 0, 0, summary.overview);
        for (const QString& point : summary.keyPoints)
            add(TranscriptHitKind::summary, {}, {}, {}, 0, 0, point);
        for (const QString& decision : summary.decisions)
            add(TranscriptHitKind::summary, {}, {}, {}, 0, 0, decision);
        for (const QString& item : summary.actionItems)
            add(TranscriptHitKind::actionItem, {}, {}, {}, 0, 0, item);
    }
    for (const MeetingCue& cue : bundle.cues) {
        // Cues without text have nothing to find. A note is a point in time, so its start and end
        // are equal.
        if (cue.text)
            add(TranscriptHitKind::note, {}, {}, {}, cue.positionMs, cue.positionMs, *cue.text);
    }
    transaction.commit();
}

void TranscriptIndex::removeMeeting(const QString& meetingId)
{
    // Both deletes share one transaction, so a failure cannot leave passages whose meeting row is
    // gone; the search joins on that row and would silently miss them.
    SqliteTransaction transaction(*m_db);
    m_statements->deletePassages.bind(1, meetingId).run();
    m_statements->deleteMeeting.bind(1, meetingId).run();
    transaction.commit();
}

QHash<QString, qint64> TranscriptIndex::indexedMeetings() const
{
    QHash<QString, qint64> result;
    SqliteStatement& list = m_statements->listMeetings;
    while (list.step())
        result.insert(list.text(0), list.integer(1));
    // Ends the read, which would otherwise keep its view of the database open.
    list.reset();
    return result;
}

QList<TranscriptHit> TranscriptIndex::search(const QString& typed, int limit) const
{
    const QString expression = ftsMatchExpression(typed);
    // SQLite reads a negative LIMIT as no limit at all, so such values stop here.
    if (expression.isEmpty() || limit <= 0)
        return {};
    SqliteStatement& query = m_statements->search;
    query.bind(1, expression).bind(2, qint64(limit));
    QList<TranscriptHit> hits;
    QHash<QString, int> meetingOrder;
    try {
        while (query.step()) {
            TranscriptHit hit;
            hit.meetingId = query.text(0);
            hit.meetingName = query.text(1);
            hit.meetingStart = query.integer(2);
            hit.kind = TranscriptHitKind(query.integer(3));
            hit.segmentId = query.text(4);
            hit.speakerId = query.text(5);
            hit.speakerName = query.text(6);
            hit.startMs = query.integer(7);
            hit.endMs = query.integer(8);
            hit.snippet = query.text(9);
            // Each meeting gets the rank of its first hit. For hits from B, A, B, the map gives B
            // 0 and A 1, and the third hit finds B's 0 and writes it back unchanged.
            meetingOrder.insert(hit.meetingId, meetingOrder.value(hit.meetingId, int(meetingOrder.size())));
            hits.append(std::move(hit));
        }
    } catch (...) {
        // Reading a row can throw too, for example when memory runs out. Without the reset the
        // next search could not bind its values, since SQLite refuses to bind on a statement in
        // mid-run.
        query.reset();
        throw;
    }
    query.reset();
    // LIMIT has already been applied across all meetings, so this only rearranges the rows that
    // were kept. Kind comes before time within a meeting: a note at 5000 ms follows a segment at
    // 60000 ms. Rows equal in all three keys, such as key points at 0, keep the query's order,
    // last inserted first.
    std::stable_sort(hits.begin(), hits.end(),
                     [&meetingOrder](const TranscriptHit& a, const TranscriptHit& b) {
                         const int orderA = meetingOrder.value(a.meetingId);
                         const int orderB = meetingOrder.value(b.meetingId);
                         if (orderA != orderB)
                             return orderA < orderB;
                         if (a.kind != b.kind)
                             return a.kind < b.kind;
                         return a.startMs < b.startMs;
                     });
    return hits;
}

} // namespace vorlen
