#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace vorlen::server {

using SqlValue = std::variant<std::nullptr_t, std::int64_t, std::string>;

// One row of a query result, by column index.
class SqlRow
{
public:
    explicit SqlRow(std::vector<SqlValue> values) : m_values(std::move(values)) {}
    std::string text(int column) const;
    std::optional<std::string> optText(int column) const;
    std::int64_t integer(int column) const;
    std::optional<std::int64_t> optInteger(int column) const;
    bool isNull(int column) const;

private:
    std::vector<SqlValue> m_values;
};

// One SQLite connection shared by all request threads. Every statement is prepared and its
// values bound; the recursive mutex lets a transaction span several calls of one thread.
class Database
{
public:
    explicit Database(const std::string& path);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    void execScript(const std::string& sql);
    std::vector<SqlRow> query(const std::string& sql, const std::vector<SqlValue>& params = {});
    std::optional<SqlRow> queryOne(const std::string& sql, const std::vector<SqlValue>& params = {});
    // Returns the number of changed rows.
    int exec(const std::string& sql, const std::vector<SqlValue>& params = {});

    std::unique_lock<std::recursive_mutex> lock() { return std::unique_lock(m_mutex); }

private:
    friend class Transaction;
    int m_transactionDepth = 0; // guarded by m_mutex

    sqlite3_stmt* prepare(const std::string& sql, const std::vector<SqlValue>& params);

    sqlite3* m_db = nullptr;
    std::recursive_mutex m_mutex;
};

// Holds the connection's lock and an open transaction; rolls back unless committed. Nested
// transactions of the same thread become savepoints of the outer one.
class Transaction
{
public:
    explicit Transaction(Database& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();

private:
    Database& m_db;
    std::unique_lock<std::recursive_mutex> m_lock;
    std::string m_savepoint;
    bool m_done = false;
};

} // namespace vorlen::server
