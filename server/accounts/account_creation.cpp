/*
 * Checks addresses and passwords, inserts account rows and issues the codes that verify an
 * address. Inserting does not run the two checks itself, so a caller runs them first and passes on
 * the trimmed address that validation returns. Sending a code is a separate step, keyed by the id
 * that the insert returns after its commit.
 */
#include "server/accounts/account_creation.h"

#include "server/accounts/outbox.h"
#include "server/core/crypto.h"
#include "server/core/database.h"
#include "server/http/api_error.h"
#include "server/http/json_body.h"

namespace vorlen::server {

namespace {
// 1,800,000 ms. The mail text in sendVerificationCode names the same 30 minutes and has to change
// with it.
constexpr long long kCodeLifetimeMs = 30LL * 60 * 1000;
}

std::string validatedEmail(const std::string& raw)
{
    const std::string email = body::trimmed(raw);
    const auto at = email.find('@');
    // npos is tested before at + 1 is used, since npos + 1 wraps to 0. For "a@b", at + 1 is 2 and
    // the size 3, which passes; for "a@" it is 2 >= 2, which fails.
    if (email.size() > 254 || at == std::string::npos || at == 0 || at + 1 >= email.size() ||
        email.find('@', at + 1) != std::string::npos ||
        email.find_first_of(" \t\r\n<>\"") != std::string::npos)
        throw badRequest("Enter a valid email address", "INVALID_EMAIL");
    return email;
}

void validatePassword(const std::string& password)
{
    if (password.size() < 8)
        throw badRequest("Password must be at least 8 characters", "WEAK_PASSWORD");
    if (password.size() > 1024)
        throw badRequest("Password is too long", "INVALID_FIELD");
}

std::string createAccount(Database& db, const NewAccount& account,
                          const std::function<void(Database&)>& precondition)
{
    // Hashing is slow on purpose; do it before taking the database lock.
    std::optional<std::string> hash;
    if (account.password)
        hash = crypto::hashPassword(*account.password);
    // From here the precondition, the duplicate check and the insert form one unit: a throw from
    // any of them skips the commit.
    Transaction tx(db);
    if (precondition)
        precondition(db);
    if (db.queryOne("SELECT 1 FROM users WHERE email = ?", {account.email}))
        throw ApiError(409, "EMAIL_TAKEN", "An account with this email already exists");
    const std::string id = crypto::newId();
    db.exec("INSERT INTO users (id, email, name, password_hash, verified, google_sub, role, parent_user_id, "
            "created_at) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {id, account.email, account.name, hash ? SqlValue(*hash) : SqlValue(nullptr),
             static_cast<std::int64_t>(account.verified ? 1 : 0),
             account.googleSub ? SqlValue(*account.googleSub) : SqlValue(nullptr), account.role,
             account.parentUserId ? SqlValue(*account.parentUserId) : SqlValue(nullptr), crypto::nowMs()});
    tx.commit();
    return id;
}

void sendVerificationCode(Database& db, Outbox& outbox, const std::string& userId, const std::string& email)
{
    // The table gets a hash of "userId:code", so equal codes of two accounts are stored
    // differently, and a check has to build the same string.
    const std::string code = crypto::sixDigitCode();
    // One clock reading serves the new expiry and the test of the old one. An old code with
    // expires_at equal to now still counts as live and keeps its tries.
    const auto now = crypto::nowMs();
    // The wrong tries stay with the new code: resending must not buy more guesses. Only a code
    // that has run out unused gives its successor a fresh count.
    db.exec(
        "INSERT INTO verification_codes (user_id, code_hash, expires_at, attempts) VALUES (?, ?, ?, 0) "
        "ON CONFLICT(user_id) DO UPDATE SET code_hash = excluded.code_hash, expires_at = "
        "excluded.expires_at, "
        "attempts = CASE WHEN verification_codes.expires_at < ? THEN 0 ELSE verification_codes.attempts END",
        {userId, crypto::hashToken(userId + ":" + code), now + kCodeLifetimeMs, now});
    outbox.send(
        "verification", email, "Your vorlen verification code",
        "Welcome to vorlen.\n\nYour verification code is: " + code +
            "\n\nEnter it in the app to verify your email address. The code is valid for 30 minutes.");
}

} // namespace vorlen::server
