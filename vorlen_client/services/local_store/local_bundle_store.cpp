/*
 * Keeps one JSON copy of each meeting's bundle in a SQLite table keyed by meeting id, so keeping a
 * meeting again replaces its earlier row. Writing goes through toJson() and reading through
 * fromJsonBytes(), so a change to one must stay readable by the other. Each method prepares its
 * own statement on the connection that the constructor opened.
 */
#include "vorlen_client/services/local_store/local_bundle_store.h"

#include "vorlen_client/services/local_store/sqlite_database.h"
#include "vorlen_client/services/local_store/sqlite_statement.h"
#include "vorlen_models/meeting_bundle.h"

#include <nlohmann/json.hpp>

namespace vorlen {

LocalBundleStore::LocalBundleStore(const QString& path) : m_db(std::make_unique<SqliteDatabase>(path))
{
    m_db->exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
               "CREATE TABLE IF NOT EXISTS bundles(meeting_id TEXT PRIMARY KEY, updated_at INTEGER NOT NULL, "
               "json BLOB NOT NULL)");
}

LocalBundleStore::~LocalBundleStore() = default;

void LocalBundleStore::keep(const MeetingBundle& bundle)
{
    const std::string text = bundle.toJson().dump();
    SqliteStatement insert(
        m_db->handle(), "INSERT OR REPLACE INTO bundles(meeting_id, updated_at, json) VALUES (?1, ?2, ?3)");
    insert.bind(1, bundle.meeting.id)
        .bind(2, bundle.meeting.updatedAt)
        .bindBlob(3, QByteArray::fromStdString(text))
        .run();
}

std::optional<MeetingBundle> LocalBundleStore::load(const QString& meetingId) const
{
    SqliteStatement select(m_db->handle(), "SELECT json FROM bundles WHERE meeting_id = ?1");
    select.bind(1, meetingId);
    if (!select.step())
        return std::nullopt;
    const QByteArray text = select.blob(0);
    // A copy that no longer parses counts as absent. Only parsing is covered: a failure of SQLite
    // in the lines above still reaches the caller as an exception.
    try {
        return MeetingBundle::fromJsonBytes(text);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

void LocalBundleStore::remove(const QString& meetingId)
{
    SqliteStatement remove(m_db->handle(), "DELETE FROM bundles WHERE meeting_id = ?1");
    remove.bind(1, meetingId).run();
}

} // namespace vorlen
