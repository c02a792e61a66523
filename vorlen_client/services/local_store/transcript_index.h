#pragma once

#include "vorlen_client/services/local_store/transcript_hit.h"

#include <QHash>
#include <QList>
#include <QString>
#include <memory>

namespace vorlen {

class SqliteDatabase;
struct MeetingBundle;

// The full-text index of one account's meetings, in one SQLite file (FTS5, case and accents
// folded): every transcript segment with its speaker's current name and its times, the
// summary's overview, key points and decisions, the action items, the notes and the speakers'
// names. A meeting is indexed whole or not at all, with the `updatedAt` it had, so that an index
// filled in part by an earlier run knows what is left to do.
class TranscriptIndex
{
public:
    // Throws std::runtime_error when the file cannot be opened or is no index.
    explicit TranscriptIndex(const QString& path);
    ~TranscriptIndex();
    TranscriptIndex(const TranscriptIndex&) = delete;
    TranscriptIndex& operator=(const TranscriptIndex&) = delete;

    // Replaces whatever was indexed of the bundle's meeting.
    void indexBundle(const MeetingBundle& bundle);
    void removeMeeting(const QString& meetingId);
    // Meeting id -> the `updatedAt` it was indexed at.
    QHash<QString, qint64> indexedMeetings() const;

    // At most `limit` places, grouped by meeting (most recently indexed meeting first), each
    // meeting's in time order. Nothing for text with nothing searchable in it.
    QList<TranscriptHit> search(const QString& typed, int limit = 50) const;

private:
    struct Statements;
    std::unique_ptr<SqliteDatabase> m_db;
    std::unique_ptr<Statements> m_statements;
};

} // namespace vorlen
