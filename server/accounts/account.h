#pragma once

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

namespace httplib {
struct Request;
}

namespace vorlen::server {

class Database;

// A stored account as the routes see it.
struct Account
{
    std::string id;
    std::string email;
    std::string name;
    std::optional<std::string> googleSub;
    std::string role; // "owner" or "subaccount"
    std::optional<std::string> parentUserId;
    bool verified = false;
    bool googleConnected = false;
    std::optional<std::string> googleEmail;
    long long aiRequestsUsed = 0;
    long long createdAt = 0;

    bool isSubaccount() const { return role == "subaccount" || parentUserId.has_value(); }
    nlohmann::ordered_json toUserJson() const;
    nlohmann::ordered_json toTeamMemberJson() const;

    static std::optional<Account> byId(Database& db, const std::string& id);
    static std::optional<Account> byEmail(Database& db, const std::string& email);
};

// Resolves "Authorization: Bearer <token>" to its account, or fails with 401; a token lives 30 days
// from its issue.
Account authenticate(Database& db, const httplib::Request& req);
Account accountForToken(Database& db, const std::string& token); // 401 when unknown
// Issues a new session token for the account; only its hash is stored.
std::string issueToken(Database& db, const std::string& userId);
nlohmann::ordered_json authSessionJson(const std::string& token, const Account& account);

} // namespace vorlen::server
