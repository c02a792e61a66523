/*
 * Owns a SQLite connection and turns its error codes into exceptions, with a guard that ties a
 * transaction to a scope. The guard holds a reference, so the database must outlive it.
 */
#include "vorlen_client/services/local_store/sqlite_database.h"

#include <QFile>
#include <fcntl.h>
#include <sqlite3.h>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace vorlen {

SqliteDatabase::SqliteDatabase(const QString& path) : m_path(path)
{
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        throw std::runtime_error("Cannot create " + path.toStdString());
    // A file left by an older run with a wider mode is narrowed too.
    ::fchmod(fd, 0600);
    ::close(fd);
    if (sqlite3_open_v2(native.constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) !=
        SQLITE_OK) {
        // SQLite may hand back a connection even when opening fails. The message is copied before
        // closing, and closing happens here because a throwing constructor never reaches the
        // destructor.
        const std::string message = m_db ? sqlite3_errmsg(m_db) : "out of memory";
        sqlite3_close(m_db);
        m_db = nullptr;
        throw std::runtime_error("SQLite: " + message);
    }
    sqlite3_busy_timeout(m_db, 2000);
}

SqliteDatabase::~SqliteDatabase()
{
    sqlite3_close_v2(m_db);
}

void SqliteDatabase::exec(const char* sql)
{
    char* error = nullptr;
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string message = error ? error : "unknown failure";
        sqlite3_free(error);
        throw std::runtime_error("SQLite: " + message);
    }
}

SqliteTransaction::SqliteTransaction(SqliteDatabase& db) : m_db(db)
{
    // IMMEDIATE takes the write lock now, so waiting for another writer happens here and not
    // halfway through the work.
    m_db.exec("BEGIN IMMEDIATE");
}

SqliteTransaction::~SqliteTransaction()
{
    if (!m_done)
        sqlite3_exec(m_db.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void SqliteTransaction::commit()
{
    m_db.exec("COMMIT");
    // Set only after COMMIT succeeded, so a failed commit is still rolled back.
    m_done = true;
}

} // namespace vorlen
