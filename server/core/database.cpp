/*
 * Runs SQL on one shared SQLite connection and copies the results into rows that outlive their
 * statement. query() does the central work with prepare(), and queryOne() and exec() build on it.
 * These calls take the recursive mutex, which a Transaction holds for its whole life: its own
 * thread can go on making calls while other threads wait.
 */
#include "server/core/database.h"

#include <sqlite3.h>
#include <stdexcept>

namespace vorlen::server {

namespace {

const SqlValue& at(const std::vector<SqlValue>& values, int column)
{
    if (column < 0 || static_cast<size_t>(column) >= values.size())
        throw std::out_of_range("column index");
    return values[static_cast<size_t>(column)];
}

} // namespace

// An integer comes back as decimal text and NULL as an empty string; use optText() where NULL and
// empty text must differ.
std::string SqlRow::text(int column) const
{
    const auto& v = at(m_values, column);
    if (const auto* s = std::get_if<std::string>(&v))
        return *s;
    if (const auto* i = std::get_if<std::int64_t>(&v))
        return std::to_string(*i);
    return {};
}

std::optional<std::string> SqlRow::optText(int column) const
{
    if (isNull(column))
        return std::nullopt;
    return text(column);
}

std::int64_t SqlRow::integer(int column) const
{
    const auto& v = at(m_values, column);
    if (const auto* i = std::get_if<std::int64_t>(&v))
        return *i;
    // Floating-point values also arrive here, because query() stores them as text: 2.7 becomes
    // "2.7" and reads as 2. Text that does not start with a number throws.
    if (const auto* s = std::get_if<std::string>(&v))
        return std::stoll(*s);
    return 0;
}

std::optional<std::int64_t> SqlRow::optInteger(int column) const
{
    if (isNull(column))
        return std::nullopt;
    return integer(column);
}

bool SqlRow::isNull(int column) const
{
    return std::holds_alternative<std::nullptr_t>(at(m_values, column));
}

Database::Database(const std::string& path)
{
    if (sqlite3_open_v2(path.c_str(), &m_db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        // SQLite usually hands out a handle even when opening fails. Its message has to be copied
        // before the handle is closed.
        std::string message = m_db ? sqlite3_errmsg(m_db) : "cannot open database";
        sqlite3_close(m_db);
        m_db = nullptr;
        throw std::runtime_error("Cannot open database " + path + ": " + message);
    }
    // Waits up to five seconds for a lock held by another connection before a statement fails as
    // busy.
    sqlite3_busy_timeout(m_db, 5000);
    // Foreign keys are normally off on a new connection; without this the ON DELETE CASCADE rules
    // in the schema would do nothing.
    execScript("PRAGMA journal_mode=WAL; PRAGMA foreign_keys=ON; PRAGMA synchronous=NORMAL;");
}

Database::~Database()
{
    sqlite3_close(m_db);
}

void Database::execScript(const std::string& sql)
{
    auto guard = lock();
    char* error = nullptr;
    if (sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        std::string message = error ? error : "SQL error";
        sqlite3_free(error);
        throw std::runtime_error(message);
    }
}

// The caller must hold the lock and finalize the returned statement. Only the first statement in
// sql is compiled; scripts of several belong in execScript().
sqlite3_stmt* Database::prepare(const std::string& sql, const std::vector<SqlValue>& params)
{
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(m_db, sql.c_str(), static_cast<int>(sql.size()), &stmt, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(m_db));
    // SQLite numbers parameters from 1.
    int index = 1;
    for (const auto& p : params) {
        int rc = SQLITE_OK;
        // Text is bound with SQLITE_TRANSIENT, which makes SQLite copy it, so params need not
        // outlive this call.
        if (const auto* i = std::get_if<std::int64_t>(&p))
            rc = sqlite3_bind_int64(stmt, index, *i);
        else if (const auto* s = std::get_if<std::string>(&p))
            rc = sqlite3_bind_text(stmt, index, s->data(), static_cast<int>(s->size()), SQLITE_TRANSIENT);
        else
            rc = sqlite3_bind_null(stmt, index);
        if (rc != SQLITE_OK) {
            sqlite3_finalize(stmt);
            throw std::runtime_error(sqlite3_errmsg(m_db));
        }
        ++index;
    }
    return stmt;
}

std::vector<SqlRow> Database::query(const std::string& sql, const std::vector<SqlValue>& params)
{
    auto guard = lock();
    sqlite3_stmt* stmt = prepare(sql, params);
    std::vector<SqlRow> rows;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        const int count = sqlite3_column_count(stmt);
        std::vector<SqlValue> values;
        values.reserve(static_cast<size_t>(count));
        for (int c = 0; c < count; ++c) {
            switch (sqlite3_column_type(stmt, c)) {
            case SQLITE_NULL:
                values.emplace_back(nullptr);
                break;
            case SQLITE_INTEGER:
                values.emplace_back(static_cast<std::int64_t>(sqlite3_column_int64(stmt, c)));
                break;
            default: {
                // The text call comes before the byte count because it may convert the value and
                // change its length. The pointer is good only until the next step, hence the copy.
                const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
                values.emplace_back(
                    std::string(data ? data : "", static_cast<size_t>(sqlite3_column_bytes(stmt, c))));
            }
            }
        }
        rows.emplace_back(std::move(values));
    }
    // An error midway discards the rows read so far. The message is copied before finalizing,
    // which may replace it.
    if (rc != SQLITE_DONE) {
        std::string message = sqlite3_errmsg(m_db);
        sqlite3_finalize(stmt);
        throw std::runtime_error(message);
    }
    sqlite3_finalize(stmt);
    return rows;
}

// Reads the full result and keeps the first row, so a broad query should limit itself.
std::optional<SqlRow> Database::queryOne(const std::string& sql, const std::vector<SqlValue>& params)
{
    auto rows = query(sql, params);
    if (rows.empty())
        return std::nullopt;
    return std::move(rows.front());
}

int Database::exec(const std::string& sql, const std::vector<SqlValue>& params)
{
    // Held across both calls, since the change count belongs to the connection and another
    // thread's statement could overwrite it.
    auto guard = lock();
    query(sql, params);
    return sqlite3_changes(m_db);
}

Transaction::Transaction(Database& db) : m_db(db), m_lock(db.lock())
{
    // IMMEDIATE takes the write lock at once, not at the first write. Deeper levels are named by
    // depth: the second is nested_1, the third nested_2.
    if (m_db.m_transactionDepth == 0) {
        m_db.execScript("BEGIN IMMEDIATE");
    } else {
        m_savepoint = "nested_" + std::to_string(m_db.m_transactionDepth);
        m_db.execScript("SAVEPOINT " + m_savepoint);
    }
    // Raised only after the SQL succeeded: if it throws, the destructor does not run and the depth
    // is still right.
    ++m_db.m_transactionDepth;
}

Transaction::~Transaction()
{
    if (m_done)
        return;
    --m_db.m_transactionDepth;
    try {
        // ROLLBACK TO undoes the work but leaves the savepoint open, so RELEASE must follow.
        // Exceptions are swallowed because a destructor must not throw, least of all during
        // unwinding.
        if (m_savepoint.empty())
            m_db.execScript("ROLLBACK");
        else
            m_db.execScript("ROLLBACK TO " + m_savepoint + "; RELEASE " + m_savepoint);
    } catch (...) {
    }
}

void Transaction::commit()
{
    // If this throws, m_done stays false and the destructor rolls back. Releasing a savepoint only
    // merges its work into the outer transaction, which can still undo it.
    m_db.execScript(m_savepoint.empty() ? std::string("COMMIT") : "RELEASE " + m_savepoint);
    m_done = true;
    --m_db.m_transactionDepth;
}

} // namespace vorlen::server
