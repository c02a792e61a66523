/*
 * Serves registration, email verification, sign-in, profile and sign-out under /v1/auth.
 * Registering creates an unverified account and mails a code but gives no session; that comes from
 * verifying the code, or from a later sign-in with the password. The other routes find their
 * account through the bearer token. Handlers report failure by throwing ApiError, and the limits
 * on guessing are kept in the database: a try count on each code, and rows in login_failures for
 * each address.
 */
#include "server/accounts/auth_routes.h"

#include "server/accounts/account.h"
#include "server/accounts/account_creation.h"
#include "server/accounts/outbox.h"
#include "server/app/server_context.h"
#include "server/core/crypto.h"
#include "server/core/database.h"
#include "server/http/api_error.h"
#include "server/http/json_body.h"
#include "server/http/responses.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

namespace vorlen::server {

namespace {

constexpr int kMaxCodeAttempts = 5;
constexpr int kMaxLoginFailures = 5;
constexpr std::int64_t kLoginFailureWindowMs = 15LL * 60 * 1000;

// One shared error for an unknown address, a missing, expired or used-up code and a wrong code, so
// the reply does not tell these apart.
const ApiError& invalidCode()
{
    static const ApiError error(400, "INVALID_CODE", "Invalid or expired verification code");
    return error;
}

// The input is checked in full before anything is stored. The account is committed before the code
// is created, so if that later step fails, the account remains unverified and the resend route can
// issue another code.
void handleRegister(ServerContext& ctx, const httplib::Request& req, httplib::Response& res)
{
    const auto in = body::object(req);
    NewAccount account;
    account.email = validatedEmail(body::requiredString(in, "email"));
    const std::string password = body::requiredString(in, "password");
    account.name = body::requiredName(in, "name");
    validatePassword(password);
    account.password = password;
    const std::string id = createAccount(ctx.db, account);
    sendVerificationCode(ctx.db, ctx.outbox, id, account.email);
    nlohmann::ordered_json out;
    out["message"] = "We sent a verification code to " + account.email;
    out["email"] = account.email;
    out["verificationRequired"] = true;
    sendJson(res, out, 201);
}

void handleVerify(ServerContext& ctx, const httplib::Request& req, httplib::Response& res)
{
    const auto in = body::object(req);
    const std::string email = body::trimmed(body::requiredString(in, "email"));
    const std::string code = body::trimmed(body::requiredString(in, "code"));
    if (code.size() != 6 || code.find_first_not_of("0123456789") != std::string::npos)
        throw badRequest("The verification code has 6 digits", "INVALID_CODE");
    // Reading the try count and raising it happen in one transaction, so parallel guesses cannot
    // all work from the same old count.
    Transaction tx(ctx.db);
    auto account = Account::byEmail(ctx.db, email);
    if (!account)
        throw invalidCode();
    if (account->verified)
        throw ApiError(409, "ALREADY_VERIFIED", "This email is already verified. Sign in instead.");
    auto row = ctx.db.queryOne(
        "SELECT code_hash, expires_at, attempts FROM verification_codes WHERE user_id = ?", {account->id});
    // The count is tested before the code is compared: after five wrong tries attempts is 5, and
    // even the right code is refused.
    if (!row || row->integer(1) < crypto::nowMs() || row->integer(2) >= kMaxCodeAttempts)
        throw invalidCode();
    // The hash covers the user id, a colon and the code, and must be built exactly as in
    // sendVerificationCode.
    if (row->text(0) != crypto::hashToken(account->id + ":" + code)) {
        ctx.db.exec("UPDATE verification_codes SET attempts = attempts + 1 WHERE user_id = ?", {account->id});
        // Committed before the throw, since leaving the scope without a commit would lose the
        // counted try.
        tx.commit();
        throw invalidCode();
    }
    // Using up the code, marking the account verified and issuing the session are committed
    // together, so a failure in between does not cost the user the code.
    ctx.db.exec("DELETE FROM verification_codes WHERE user_id = ?", {account->id});
    ctx.db.exec("UPDATE users SET verified = 1 WHERE id = ?", {account->id});
    const std::string token = issueToken(ctx.db, account->id);
    tx.commit();
    // This copy was read before the update and is brought in line with the stored row.
    account->verified = true;
    sendJson(res, authSessionJson(token, *account));
}

void handleResend(ServerContext& ctx, const httplib::Request& req, httplib::Response& res)
{
    const auto in = body::object(req);
    const std::string email = body::trimmed(body::requiredString(in, "email"));
    // The answer is the same whether or not the address has an account waiting for verification.
    auto account = Account::byEmail(ctx.db, email);
    if (account && !account->verified)
        sendVerificationCode(ctx.db, ctx.outbox, account->id, account->email);
    nlohmann::ordered_json out;
    out["message"] = "If an account needs verification, we sent a new email";
    sendJson(res, out);
}

// Counts this attempt against the address before the password is checked, so that parallel
// guesses cannot all slip in under the limit; a successful sign-in clears the count again. Unknown
// addresses are counted alike, which keeps the answer from telling which accounts exist.
void reserveLoginAttempt(Database& db, const std::string& email)
{
    const auto now = crypto::nowMs();
    Transaction tx(db);
    // Removes entries of every address that are 15 minutes old or older, so the count below covers
    // just the current window.
    db.exec("DELETE FROM login_failures WHERE failed_at <= ?", {now - kLoginFailureWindowMs});
    const auto failures =
        db.queryOne("SELECT COUNT(*) FROM login_failures WHERE email = ?", {email})->integer(0);
    // Five entries in the window block the sixth attempt. A blocked attempt adds no entry, so
    // trying again does not prolong the wait.
    if (failures >= kMaxLoginFailures)
        throw ApiError(429, "TOO_MANY_ATTEMPTS",
                       "Too many failed sign-in attempts. Wait 15 minutes, then try again.");
    db.exec("INSERT INTO login_failures (email, failed_at) VALUES (?, ?)", {email, now});
    tx.commit();
}

void handleLogin(ServerContext& ctx, const httplib::Request& req, httplib::Response& res)
{
    const auto in = body::object(req);
    const std::string email = body::trimmed(body::requiredString(in, "email"));
    const std::string password = body::requiredString(in, "password");
    reserveLoginAttempt(ctx.db, email);
    auto row = ctx.db.queryOne("SELECT id, password_hash FROM users WHERE email = ?", {email});
    // An account stored without a password has a NULL hash and gets the same answer as a wrong
    // password.
    if (!row || row->isNull(1) || !crypto::verifyPassword(row->text(1), password))
        throw ApiError(401, "INVALID_CREDENTIALS", "Invalid email or password");
    // Cleared as soon as the password is right, before the verified check, so sign-ins to an
    // account still awaiting verification do not add up to a block.
    ctx.db.exec("DELETE FROM login_failures WHERE email = ?", {email});
    auto account = Account::byId(ctx.db, row->text(0));
    if (!account)
        throw ApiError(401, "INVALID_CREDENTIALS", "Invalid email or password");
    // Checked after the password, so only someone who knows it learns that the account is
    // unverified.
    if (!account->verified)
        throw ApiError(403, "EMAIL_NOT_VERIFIED", "Please verify your email address before signing in");
    const std::string token = issueToken(ctx.db, account->id);
    sendJson(res, authSessionJson(token, *account));
}

void handleUpdateMe(ServerContext& ctx, const httplib::Request& req, httplib::Response& res)
{
    // Comes before the body is parsed, so a caller without a session gets 401 whatever was sent.
    Account account = authenticate(ctx.db, req);
    const auto in = body::object(req);
    account.name = body::requiredName(in, "name");
    ctx.db.exec("UPDATE users SET name = ? WHERE id = ?", {account.name, account.id});
    // The reply is built from the changed copy, without reading the row again.
    sendJson(res, account.toUserJson());
}

void handleLogout(ServerContext& ctx, const httplib::Request& req, httplib::Response& res)
{
    authenticate(ctx.db, req);
    // authenticate has already made sure the header starts with the 7 characters of "Bearer " and
    // has more after them, so substr stays in range. Only this token is deleted; the user's other
    // sessions go on.
    const std::string token = req.get_header_value("Authorization").substr(7);
    ctx.db.exec("DELETE FROM tokens WHERE token_hash = ?", {crypto::hashToken(token)});
    sendJson(res, nlohmann::ordered_json::object());
}

} // namespace

// The handlers hold ctx by reference, so it must outlive the server's use of these routes.
void registerAuthRoutes(httplib::Server& server, ServerContext& ctx)
{
    server.Post("/v1/auth/register", [&ctx](const httplib::Request& req, httplib::Response& res) {
        handleRegister(ctx, req, res);
    });
    server.Post("/v1/auth/verify",
                [&ctx](const httplib::Request& req, httplib::Response& res) { handleVerify(ctx, req, res); });
    server.Post("/v1/auth/resend-verification",
                [&ctx](const httplib::Request& req, httplib::Response& res) { handleResend(ctx, req, res); });
    server.Post("/v1/auth/login",
                [&ctx](const httplib::Request& req, httplib::Response& res) { handleLogin(ctx, req, res); });
    server.Get("/v1/auth/me", [&ctx](const httplib::Request& req, httplib::Response& res) {
        sendJson(res, authenticate(ctx.db, req).toUserJson());
    });
    server.Patch("/v1/auth/me", [&ctx](const httplib::Request& req, httplib::Response& res) {
        handleUpdateMe(ctx, req, res);
    });
    server.Post("/v1/auth/logout",
                [&ctx](const httplib::Request& req, httplib::Response& res) { handleLogout(ctx, req, res); });
}

} // namespace vorlen::server
