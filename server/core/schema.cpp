/*
 * Creates the server's tables and indexes with a single script. Each statement says IF NOT EXISTS,
 * so it can run at every start and leaves existing tables and rows alone. For the same reason, a
 * column edited here does not reach a database that already has the table.
 */
#include "server/core/schema.h"

#include "server/core/database.h"

namespace vorlen::server {

// The cascades depend on the foreign_keys setting made by the Database constructor. Deleting a
// user removes their meetings, and with those the media and cue rows, though not files on disk.
// users.parent_user_id and folders.parent_id have no cascade, so a row still named as a parent
// cannot be deleted. meetings.folder_id declares no reference, so SQLite does not check it.
void applySchema(Database& db)
{
    // NOCASE makes emails that differ only in ASCII case collide. The keys also set limits: one
    // verification code per user, and one media row per meeting and kind, so a second must replace
    // the first. UNIQUE on google_sub still allows many NULLs. The '[]' and '{}' defaults give a
    // new meeting valid empty JSON.
    db.execScript(R"SQL(
CREATE TABLE IF NOT EXISTS users (
    id TEXT PRIMARY KEY,
    email TEXT NOT NULL UNIQUE COLLATE NOCASE,
    name TEXT NOT NULL,
    password_hash TEXT,
    verified INTEGER NOT NULL DEFAULT 0,
    google_sub TEXT UNIQUE,
    role TEXT NOT NULL DEFAULT 'owner',
    parent_user_id TEXT REFERENCES users(id),
    google_connected INTEGER NOT NULL DEFAULT 0,
    google_email TEXT,
    ai_requests_used INTEGER NOT NULL DEFAULT 0,
    created_at INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS verification_codes (
    user_id TEXT PRIMARY KEY REFERENCES users(id) ON DELETE CASCADE,
    code_hash TEXT NOT NULL,
    expires_at INTEGER NOT NULL,
    attempts INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE IF NOT EXISTS tokens (
    token_hash TEXT PRIMARY KEY,
    user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    created_at INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS folders (
    id TEXT PRIMARY KEY,
    user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    name TEXT NOT NULL,
    parent_id TEXT REFERENCES folders(id),
    sort_order INTEGER NOT NULL DEFAULT 0,
    created_at INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS meetings (
    id TEXT PRIMARY KEY,
    user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    display_name TEXT NOT NULL,
    title TEXT NOT NULL,
    folder_id TEXT,
    start INTEGER NOT NULL,
    duration_ms INTEGER NOT NULL DEFAULT 0,
    language TEXT NOT NULL DEFAULT 'auto',
    status TEXT NOT NULL DEFAULT 'recording',
    category_topics TEXT NOT NULL DEFAULT '[]',
    error_message TEXT,
    drive_file_id TEXT,
    drive_link TEXT,
    sheet_link TEXT,
    calendar_event_ids TEXT NOT NULL DEFAULT '[]',
    include_camera INTEGER NOT NULL DEFAULT 0,
    include_system_audio INTEGER NOT NULL DEFAULT 0,
    transcript TEXT,
    summary TEXT,
    chat TEXT NOT NULL DEFAULT '[]',
    translations TEXT NOT NULL DEFAULT '{}',
    segment_translations TEXT NOT NULL DEFAULT '{}',
    job_id TEXT,
    created_at INTEGER NOT NULL,
    updated_at INTEGER NOT NULL,
    deleted_at INTEGER
);
CREATE INDEX IF NOT EXISTS meetings_by_user ON meetings(user_id);
CREATE TABLE IF NOT EXISTS media (
    meeting_id TEXT NOT NULL REFERENCES meetings(id) ON DELETE CASCADE,
    kind TEXT NOT NULL,
    file_id TEXT NOT NULL,
    content_type TEXT NOT NULL,
    size INTEGER NOT NULL,
    uploaded_at INTEGER NOT NULL,
    PRIMARY KEY (meeting_id, kind)
);
CREATE TABLE IF NOT EXISTS cues (
    id TEXT PRIMARY KEY,
    meeting_id TEXT NOT NULL REFERENCES meetings(id) ON DELETE CASCADE,
    position_ms INTEGER NOT NULL,
    kind TEXT NOT NULL,
    text TEXT,
    created_at INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS google_logins (
    state_hash TEXT PRIMARY KEY,
    page_id TEXT NOT NULL UNIQUE,
    user_id TEXT,
    created_at INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS google_connects (
    attempt_id TEXT PRIMARY KEY,
    user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    created_at INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS google_connect_codes (
    code_hash TEXT PRIMARY KEY,
    user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    created_at INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS google_form_states (
    page_id TEXT PRIMARY KEY,
    state_hash TEXT NOT NULL,
    created_at INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS login_failures (
    email TEXT NOT NULL COLLATE NOCASE,
    failed_at INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS login_failures_by_email ON login_failures(email);
)SQL");
}

} // namespace vorlen::server
