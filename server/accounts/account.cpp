/*
 * Reads accounts from the users table and ties session tokens to them. A token is handed out once
 * in clear by issueToken and stored as a hash; authenticate takes it from the request header, and
 * accountForToken hashes it again to find its row and then the account. Issuing and checking share
 * one lifetime, so both agree on when a token has run out.
 */
#include "server/accounts/account.h"

#include "server/core/crypto.h"
#include "server/core/database.h"
#include "server/http/api_error.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

namespace vorlen::server {

namespace {

constexpr std::int64_t kTokenLifetimeMs = 30LL * 24 * 60 * 60 * 1000;

// fromRow reads these by position, so a change here needs the same change there. The password hash
// is left out, which keeps it out of every Account.
const char* kColumns =
    "id, email, name, google_sub, role, parent_user_id, verified, google_connected, google_email, "
    "ai_requests_used, created_at";

Account fromRow(const SqlRow& row)
{
    Account a;
    a.id = row.text(0);
    a.email = row.text(1);
    a.name = row.text(2);
    a.googleSub = row.optText(3);
    a.role = row.text(4);
    a.parentUserId = row.optText(5);
    a.verified = row.integer(6) != 0;
    a.googleConnected = row.integer(7) != 0;
    a.googleEmail = row.optText(8);
    a.aiRequestsUsed = row.integer(9);
    a.createdAt = row.integer(10);
    return a;
}

} // namespace

// Optional fields are left out when unset rather than sent as null.
nlohmann::ordered_json Account::toUserJson() const
{
    nlohmann::ordered_json j;
    j["id"] = id;
    j["email"] = email;
    j["name"] = name;
    if (googleSub)
        j["googleSub"] = *googleSub;
    j["role"] = role;
    if (parentUserId)
        j["parentUserId"] = *parentUserId;
    return j;
}

nlohmann::ordered_json Account::toTeamMemberJson() const
{
    nlohmann::ordered_json j;
    j["id"] = id;
    j["email"] = email;
    j["name"] = name;
    j["role"] = role;
    j["createdAt"] = createdAt;
    return j;
}

std::optional<Account> Account::byId(Database& db, const std::string& id)
{
    auto row = db.queryOne(std::string("SELECT ") + kColumns + " FROM users WHERE id = ?", {id});
    if (!row)
        return std::nullopt;
    return fromRow(*row);
}

std::optional<Account> Account::byEmail(Database& db, const std::string& email)
{
    auto row = db.queryOne(std::string("SELECT ") + kColumns + " FROM users WHERE email = ?", {email});
    if (!row)
        return std::nullopt;
    return fromRow(*row);
}

Account accountForToken(Database& db, const std::string& token)
{
    if (token.empty())
        throw ApiError(401, "UNAUTHORIZED", "Sign in required");
    const std::string hash = crypto::hashToken(token);
    auto row = db.queryOne("SELECT user_id, created_at FROM tokens WHERE token_hash = ?", {hash});
    if (!row)
        throw ApiError(401, "UNAUTHORIZED", "Your session has expired. Please sign in again.");
    // The limit itself counts as expired: a token issued at 0 is refused from 2,592,000,000 ms on.
    // Its row is removed at the same time.
    if (row->integer(1) + kTokenLifetimeMs <= crypto::nowMs()) {
        db.exec("DELETE FROM tokens WHERE token_hash = ?", {hash});
        throw ApiError(401, "UNAUTHORIZED", "Your session has expired. Please sign in again.");
    }
    // A token can outlast its user's row; that gets the same answer as an expired one.
    auto account = Account::byId(db, row->text(0));
    if (!account)
        throw ApiError(401, "UNAUTHORIZED", "Your session has expired. Please sign in again.");
    return *account;
}

Account authenticate(Database& db, const httplib::Request& req)
{
    const std::string header = req.get_header_value("Authorization");
    const std::string prefix = "Bearer ";
    // The header must be longer than the 7 characters of the prefix, so "Bearer " with nothing
    // after it is refused. The comparison is case-sensitive.
    if (header.size() <= prefix.size() || header.compare(0, prefix.size(), prefix) != 0)
        throw ApiError(401, "UNAUTHORIZED", "Sign in required");
    return accountForToken(db, header.substr(prefix.size()));
}

std::string issueToken(Database& db, const std::string& userId)
{
    const std::string token = crypto::randomHexToken();
    const auto now = crypto::nowMs();
    // Each issue also sweeps out the expired tokens of all users, using the same boundary as
    // accountForToken.
    db.exec("DELETE FROM tokens WHERE created_at <= ?", {now - kTokenLifetimeMs});
    db.exec("INSERT INTO tokens (token_hash, user_id, created_at) VALUES (?, ?, ?)",
            {crypto::hashToken(token), userId, now});
    return token;
}

nlohmann::ordered_json authSessionJson(const std::string& token, const Account& account)
{
    nlohmann::ordered_json j;
    j["token"] = token;
    j["user"] = account.toUserJson();
    return j;
}

} // namespace vorlen::server
