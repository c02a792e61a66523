#pragma once

#include <QByteArray>
#include <QString>

struct sqlite3;
struct sqlite3_stmt;

namespace vorlen {

// One prepared statement; values are always bound, never spliced into the text. Failures throw
// std::runtime_error with SQLite's message.
class SqliteStatement
{
public:
    SqliteStatement(sqlite3* db, const char* sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    // Positions count from 1, as in SQLite.
    SqliteStatement& bind(int position, const QString& text);
    SqliteStatement& bind(int position, qint64 value);
    SqliteStatement& bindBlob(int position, const QByteArray& bytes);
    // True while a row is there to read.
    bool step();
    // Runs a statement that returns no rows, then makes it ready to run again.
    void run();
    void reset();

    QString text(int column) const;
    qint64 integer(int column) const;
    QByteArray blob(int column) const;

private:
    sqlite3* m_db;
    sqlite3_stmt* m_statement = nullptr;
};

} // namespace vorlen
