#pragma once

#include <QString>

struct sqlite3;

namespace vorlen {

// One SQLite database file, private to this user: the file (and SQLite's journal beside it,
// which takes the file's mode) is created 0600 before SQLite opens it.
class SqliteDatabase
{
public:
    // Throws std::runtime_error when the file cannot be created or opened.
    explicit SqliteDatabase(const QString& path);
    ~SqliteDatabase();
    SqliteDatabase(const SqliteDatabase&) = delete;
    SqliteDatabase& operator=(const SqliteDatabase&) = delete;

    sqlite3* handle() const { return m_db; }
    const QString& path() const { return m_path; }
    // Statements without parameters (schema, transactions).
    void exec(const char* sql);

private:
    QString m_path;
    sqlite3* m_db = nullptr;
};

// Commits at commit(); rolls back when left without it (a failure on the way).
class SqliteTransaction
{
public:
    explicit SqliteTransaction(SqliteDatabase& db);
    ~SqliteTransaction();
    SqliteTransaction(const SqliteTransaction&) = delete;
    SqliteTransaction& operator=(const SqliteTransaction&) = delete;
    void commit();

private:
    SqliteDatabase& m_db;
    bool m_done = false;
};

} // namespace vorlen
