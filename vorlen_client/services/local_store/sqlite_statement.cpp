/*
 * Wraps a prepared SQLite statement for repeated use: bind the values, step through the rows and
 * read their columns, then reset. Column values belong to the current row, so they are read
 * between a step() that returned true and the next step() or reset().
 */
#include "vorlen_client/services/local_store/sqlite_statement.h"

#include <sqlite3.h>
#include <stdexcept>
#include <string>

namespace vorlen {

namespace {

[[noreturn]] void fail(sqlite3* db)
{
    throw std::runtime_error(std::string("SQLite: ") + sqlite3_errmsg(db));
}

} // namespace

SqliteStatement::SqliteStatement(sqlite3* db, const char* sql) : m_db(db)
{
    if (sqlite3_prepare_v2(db, sql, -1, &m_statement, nullptr) != SQLITE_OK)
        fail(db);
}

SqliteStatement::~SqliteStatement()
{
    sqlite3_finalize(m_statement);
}

SqliteStatement& SqliteStatement::bind(int position, const QString& text)
{
    // This buffer dies with the call, so SQLITE_TRANSIENT makes SQLite take its own copy. A null
    // QString still gives a non-null pointer and is stored as empty text, which a NOT NULL column
    // accepts.
    const QByteArray utf8 = text.toUtf8();
    if (sqlite3_bind_text(m_statement, position, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT) !=
        SQLITE_OK)
        fail(m_db);
    return *this;
}

SqliteStatement& SqliteStatement::bind(int position, qint64 value)
{
    if (sqlite3_bind_int64(m_statement, position, value) != SQLITE_OK)
        fail(m_db);
    return *this;
}

SqliteStatement& SqliteStatement::bindBlob(int position, const QByteArray& bytes)
{
    if (sqlite3_bind_blob(m_statement, position, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT) !=
        SQLITE_OK)
        fail(m_db);
    return *this;
}

bool SqliteStatement::step()
{
    const int result = sqlite3_step(m_statement);
    if (result == SQLITE_ROW)
        return true;
    if (result == SQLITE_DONE)
        return false;
    // The next run must start from a clean statement even after a failure.
    const std::string message = std::string("SQLite: ") + sqlite3_errmsg(m_db);
    // The message was copied first because it belongs to the connection's latest call. The
    // bindings survive this reset.
    sqlite3_reset(m_statement);
    throw std::runtime_error(message);
}

void SqliteStatement::run()
{
    while (step()) {
    }
    // This clears the bindings too, so each run needs all its values bound again; a forgotten one
    // would be NULL.
    reset();
}

void SqliteStatement::reset()
{
    sqlite3_reset(m_statement);
    sqlite3_clear_bindings(m_statement);
}

QString SqliteStatement::text(int column) const
{
    // The text is fetched before its length, since the fetch may convert the value and change its
    // byte count.
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
    return QString::fromUtf8(bytes, sqlite3_column_bytes(m_statement, column));
}

qint64 SqliteStatement::integer(int column) const
{
    return sqlite3_column_int64(m_statement, column);
}

QByteArray SqliteStatement::blob(int column) const
{
    const auto* bytes = static_cast<const char*>(sqlite3_column_blob(m_statement, column));
    return QByteArray(bytes, sqlite3_column_bytes(m_statement, column));
}

} // namespace vorlen
