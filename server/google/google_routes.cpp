/*
 * Serves two browser flows that imitate Google. For sign-in, the app starts an attempt, the
 * browser shows and posts its page, and the app polls until it receives a session. For connecting
 * an account, the app's session is exchanged for a consent attempt, directly or through a
 * short-lived code, and the posted consent marks the user as connected. Both flows keep their
 * progress in database rows with a creation time, and both guard their forms through
 * issueFormState and formStateMatches.
 */
#include "server/google/google_routes.h"

#include "server/accounts/account.h"
#include "server/accounts/account_creation.h"
#include "server/app/server_context.h"
#include "server/core/crypto.h"
#include "server/core/database.h"
#include "server/google/google_pages.h"
#include "server/google/google_sync_routes.h"
#include "server/http/api_error.h"
#include "server/http/json_body.h"
#include "server/http/responses.h"

#include <algorithm>
#include <httplib.h>
#include <nlohmann/json.hpp>

namespace vorlen::server {

namespace {

using Req = httplib::Request;
using Res = httplib::Response;

// Ten minutes, shared by sign-in attempts, connection attempts and form states.
constexpr long long kAttemptLifetimeMs = 10LL * 60 * 1000;
constexpr long long kConnectCodeLifetimeMs = 5LL * 60 * 1000;

// Works byte by byte. The parameter is unsigned char because std::tolower is undefined for
// negative values, which a plain char can have for bytes above 127.
std::string lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

void handleBrowserStart(ServerContext& ctx, const Req&, Res& res)
{
    const auto now = crypto::nowMs();
    // Old rows are cleared whenever a new attempt starts. The lookups still test created_at
    // themselves, because an expired row stays until the next start.
    ctx.db.exec("DELETE FROM google_logins WHERE created_at < ?", {now - kAttemptLifetimeMs});
    // The state is the client's secret for polling; the page has its own id so that the
    // address shown in the browser cannot be used to collect the session.
    const std::string state = crypto::randomHexToken();
    const std::string pageId = crypto::randomHexToken();
    // A NULL user_id means that nobody has finished the page yet; attemptOpen and the poll both
    // rely on it. The state is stored as a hash, so the row alone does not yield the value the
    // client polls with.
    ctx.db.exec("INSERT INTO google_logins (state_hash, page_id, user_id, created_at) VALUES (?, ?, NULL, ?)",
                {crypto::hashToken(state), pageId, now});
    nlohmann::ordered_json out;
    out["url"] = ctx.baseUrl + "/v1/auth/google/page/" + pageId;
    out["state"] = state;
    sendJson(res, out);
}

// A page's form carries a one-time state that only a browser showing the page has, so that a post
// from elsewhere (another site, a guessed or leaked address) is refused. Each showing replaces it.
std::string issueFormState(ServerContext& ctx, const std::string& pageId)
{
    // The page_id column holds the ids of sign-in pages as well as those of connection attempts,
    // so both kinds of form share this table.
    const auto now = crypto::nowMs();
    const std::string state = crypto::randomHexToken();
    ctx.db.exec("DELETE FROM google_form_states WHERE created_at < ?", {now - kAttemptLifetimeMs});
    ctx.db.exec(
        "INSERT OR REPLACE INTO google_form_states (page_id, state_hash, created_at) VALUES (?, ?, ?)",
        {pageId, crypto::hashToken(state), now});
    return state;
}

// Checks the posted state without using it up. After a rejected email the same form can therefore
// be sent again; the handlers delete the row once the post has succeeded.
bool formStateMatches(ServerContext& ctx, const Req& req, const std::string& pageId)
{
    // A missing parameter and an empty one are treated alike and refused before any lookup.
    const std::string state = req.has_param("state") ? req.get_param_value("state") : "";
    if (state.empty())
        return false;
    return ctx.db
        .queryOne("SELECT 1 FROM google_form_states WHERE page_id = ? AND state_hash = ? AND created_at >= ?",
                  {pageId, crypto::hashToken(state), crypto::nowMs() - kAttemptLifetimeMs})
        .has_value();
}

// Shared by both form handlers, so a wrong state and an expired one give the same 403 answer.
void refuseForm(Res& res, const std::string& title)
{
    sendHtml(res,
             GooglePages::message(title, "This form did not come from the page this server showed, or it "
                                         "has expired. Reload the page and try again."),
             403);
}

// An attempt is open while it is unclaimed and at most ten minutes old. Once handleBrowserContinue
// has set user_id, showing the page and posting it both end in the 404 answer.
bool attemptOpen(ServerContext& ctx, const std::string& pageId)
{
    return ctx.db
        .queryOne("SELECT 1 FROM google_logins WHERE page_id = ? AND user_id IS NULL AND created_at >= ?",
                  {pageId, crypto::nowMs() - kAttemptLifetimeMs})
        .has_value();
}

void handleBrowserPage(ServerContext& ctx, const Req& req, Res& res)
{
    const std::string pageId = req.matches[1];
    if (!attemptOpen(ctx, pageId)) {
        sendHtml(res,
                 GooglePages::message("Sign-in expired", "This sign-in attempt is unknown or has expired. "
                                                         "Start again from the app."),
                 404);
        return;
    }
    // Showing the page writes to the database, since issueFormState stores a new state. With the
    // page open in two tabs, only the form loaded last is accepted.
    sendHtml(res, GooglePages::page("Sign in with Google",
                                    GooglePages::form("/v1/auth/google/page/" + pageId,
                                                      issueFormState(ctx, pageId),
                                                      "Choose the Google account to continue to vorlen with.",
                                                      "google.user@vorlen.test", true, "Continue")));
}

// The checks run from attempt to form state to input, answering 404, 403 and 400, and nothing is
// written until they have passed. Errors go out as HTML pages because a person in a browser reads
// them.
void handleBrowserContinue(ServerContext& ctx, const Req& req, Res& res)
{
    const std::string pageId = req.matches[1];
    if (!attemptOpen(ctx, pageId)) {
        sendHtml(res,
                 GooglePages::message("Sign-in expired", "This sign-in attempt is unknown or has expired. "
                                                         "Start again from the app."),
                 404);
        return;
    }
    if (!formStateMatches(ctx, req, pageId)) {
        refuseForm(res, "Sign in with Google");
        return;
    }
    std::string email, name;
    try {
        email = validatedEmail(req.get_param_value("email"));
        name = body::trimmed(req.get_param_value("name"));
    } catch (const ApiError& e) {
        sendHtml(res, GooglePages::message("Sign in with Google", e.what()), 400);
        return;
    }
    if (name.empty() || name.size() > 200)
        name = email.substr(0, email.find('@'));
    const std::string sub = "sim-" + crypto::hashToken(lower(email)).substr(0, 24);
    auto row = ctx.db.queryOne("SELECT id FROM users WHERE google_sub = ?", {sub});
    std::string userId;
    if (row) {
        userId = row->text(0);
    } else {
        // First sign-in with this address: the account starts out verified and gets googleSub, by
        // which the lookup above finds it next time. No password is set here.
        NewAccount account;
        account.email = email;
        account.name = name;
        account.verified = true;
        account.googleSub = sub;
        try {
            userId = createAccount(ctx.db, account);
        } catch (const ApiError&) {
            // Linking by address alone would let anyone on this machine take over a password account.
            sendHtml(res,
                     GooglePages::message("Sign in with Google",
                                          "An account with this email already exists. Sign in with its "
                                          "password in the app, or use another Google account."),
                     409);
            return;
        }
    }
    // This one update does two things: the next poll finds a user and can hand out the session,
    // and attemptOpen now turns the page away.
    ctx.db.exec("UPDATE google_logins SET user_id = ? WHERE page_id = ?", {userId, pageId});
    ctx.db.exec("DELETE FROM google_form_states WHERE page_id = ?", {pageId});
    sendHtml(res, GooglePages::message("Signed in",
                                       "You are signed in. You can close this tab and return to vorlen."));
}

// The app calls this repeatedly with the state from handleBrowserStart. It answers ready false
// until the page is finished, then once with token and user; after that the attempt is unknown and
// gives a 404.
void handleBrowserPoll(ServerContext& ctx, const Req& req, Res& res)
{
    const std::string state = req.has_param("state") ? req.get_param_value("state") : "";
    if (state.empty())
        throw badRequest("Missing query parameter \"state\"", "MISSING_FIELD");
    // Covers the lookup, the removal of the attempt and the new token, so that they take effect
    // together. The exits before commit have written nothing.
    Transaction tx(ctx.db);
    auto row = ctx.db.queryOne("SELECT user_id FROM google_logins WHERE state_hash = ? AND created_at >= ?",
                               {crypto::hashToken(state), crypto::nowMs() - kAttemptLifetimeMs});
    if (!row)
        throw notFound("This Google sign-in attempt is unknown or has expired", "GOOGLE_ATTEMPT_UNKNOWN");
    nlohmann::ordered_json out;
    if (row->isNull(0)) {
        out["ready"] = false;
        sendJson(res, out);
        return;
    }
    // The user may have disappeared since the page was finished; the app then gets the same answer
    // as for an unknown attempt.
    auto account = Account::byId(ctx.db, row->text(0));
    if (!account)
        throw notFound("This Google sign-in attempt is unknown or has expired", "GOOGLE_ATTEMPT_UNKNOWN");
    // The session is handed out once; the attempt ends with it.
    ctx.db.exec("DELETE FROM google_logins WHERE state_hash = ?", {crypto::hashToken(state)});
    const std::string token = issueToken(ctx.db, account->id);
    // Committed before the response is filled in, so the client never receives a token that was
    // not stored.
    tx.commit();
    out["ready"] = true;
    out["token"] = token;
    out["user"] = account->toUserJson();
    sendJson(res, out);
}

// Opens a connection attempt for the account and sends the browser on to its consent page, which
// moves the secret that led here out of the address bar and the browser history at once.
void redirectToConsent(ServerContext& ctx, const std::string& userId, Res& res)
{
    const auto now = crypto::nowMs();
    ctx.db.exec("DELETE FROM google_connects WHERE created_at < ?", {now - kAttemptLifetimeMs});
    const std::string attempt = crypto::randomHexToken();
    ctx.db.exec("INSERT INTO google_connects (attempt_id, user_id, created_at) VALUES (?, ?, ?)",
                {attempt, userId, now});
    // These headers keep the response out of caches and its address, which may contain a token or
    // code, out of the Referer header of later requests.
    res.set_header("Cache-Control", "no-store");
    res.set_header("Referrer-Policy", "no-referrer");
    // Status 303 makes the browser fetch the consent page with GET.
    res.set_redirect("/v1/google/auth/consent/" + attempt, 303);
}

// Entry with the session token in the query string. A missing token is passed on as an empty one,
// and an ApiError from the lookup becomes a 401 page instead of a JSON error.
void handleConnectStart(ServerContext& ctx, const Req& req, Res& res)
{
    const std::string token = req.has_param("token") ? req.get_param_value("token") : "";
    // Optional because the value is set inside the try block but needed after it; the catch
    // returns, so the dereference below always finds an account.
    std::optional<Account> account;
    try {
        account = accountForToken(ctx.db, token);
    } catch (const ApiError&) {
        sendHtml(
            res,
            GooglePages::message("Sign in required", "Open this page from the app while you are signed in."),
            401);
        return;
    }
    redirectToConsent(ctx, account->id, res);
}

// The address to open in the browser, with a code in place of the session token: the code works
// once and only for a few minutes, so the browser's history and the opener's arguments hold nothing
// worth taking.
void handleConnectSession(ServerContext& ctx, const Req& req, Res& res)
{
    const Account caller = authenticate(ctx.db, req);
    const auto now = crypto::nowMs();
    const std::string code = crypto::randomHexToken();
    // The <= here matches the strict > in handleConnectCode: a code that is exactly 300,000 ms old
    // counts as expired in both places.
    ctx.db.exec("DELETE FROM google_connect_codes WHERE created_at <= ?", {now - kConnectCodeLifetimeMs});
    // The table gets the hash, and the code itself exists just in the returned address.
    // handleConnectCode hashes what it receives to find the row.
    ctx.db.exec("INSERT INTO google_connect_codes (code_hash, user_id, created_at) VALUES (?, ?, ?)",
                {crypto::hashToken(code), caller.id, now});
    nlohmann::ordered_json out;
    out["url"] = ctx.baseUrl + "/v1/google/auth/code/" + code;
    sendJson(res, out);
}

void handleConnectCode(ServerContext& ctx, const Req& req, Res& res)
{
    const std::string hash = crypto::hashToken(req.matches[1]);
    std::optional<std::string> userId;
    {
        // The row is read before it is deleted, as its age and user are still needed. The delete
        // is committed whatever the age, so even an expired code is gone after one visit and a
        // second visit finds nothing.
        Transaction tx(ctx.db);
        auto row = ctx.db.queryOne("SELECT user_id, created_at FROM google_connect_codes WHERE code_hash = ?",
                                   {hash});
        ctx.db.exec("DELETE FROM google_connect_codes WHERE code_hash = ?", {hash});
        tx.commit();
        // A code created at time 0 works up to 299,999 ms and no longer at 300,000.
        if (row && row->integer(1) + kConnectCodeLifetimeMs > crypto::nowMs())
            userId = row->text(0);
    }
    // Unknown, used and expired codes cannot be told apart from the answer.
    if (!userId) {
        sendHtml(res,
                 GooglePages::message("Link expired", "This link has been used or has expired. Start the "
                                                      "connection again from the app."),
                 404);
        return;
    }
    redirectToConsent(ctx, *userId, res);
}

// Finds the user behind an open connection attempt without using it up, so the consent page can be
// reloaded. The result is empty for an unknown or expired attempt.
std::optional<Account> connectingAccount(ServerContext& ctx, const std::string& attempt)
{
    auto row = ctx.db.queryOne("SELECT user_id FROM google_connects WHERE attempt_id = ? AND created_at >= ?",
                               {attempt, crypto::nowMs() - kAttemptLifetimeMs});
    if (!row)
        return std::nullopt;
    return Account::byId(ctx.db, row->text(0));
}

void handleConsentPage(ServerContext& ctx, const Req& req, Res& res)
{
    const std::string attempt = req.matches[1];
    auto account = connectingAccount(ctx, attempt);
    if (!account) {
        sendHtml(res, GooglePages::message("Link expired", "Start the connection again from the app."), 404);
        return;
    }
    // The field is prefilled with the Google address linked before, or with the account's own
    // address if there is none. No name is asked for, because the vorlen account already exists.
    sendHtml(res, GooglePages::page(
                      "Connect Google",
                      GooglePages::form("/v1/google/auth/consent/" + attempt, issueFormState(ctx, attempt),
                                        "Allow vorlen (" + account->email +
                                            ") to use Google Drive, Calendar and Sheets?",
                                        account->googleEmail.value_or(account->email), false, "Allow")));
}

// Looks the attempt up again, since it may have expired while the page was open. The order of
// checks is that of handleBrowserContinue.
void handleConsent(ServerContext& ctx, const Req& req, Res& res)
{
    const std::string attempt = req.matches[1];
    auto account = connectingAccount(ctx, attempt);
    if (!account) {
        sendHtml(res, GooglePages::message("Link expired", "Start the connection again from the app."), 404);
        return;
    }
    if (!formStateMatches(ctx, req, attempt)) {
        refuseForm(res, "Connect Google");
        return;
    }
    std::string email;
    try {
        email = validatedEmail(req.get_param_value("email"));
    } catch (const ApiError& e) {
        sendHtml(res, GooglePages::message("Connect Google", e.what()), 400);
        return;
    }
    // The address entered may differ from the account's own; it goes to google_email and leaves
    // the sign-in address unchanged.
    ctx.db.exec("UPDATE users SET google_connected = 1, google_email = ? WHERE id = ?", {email, account->id});
    // Removing the attempt ends it: posting the form again, or reloading the page, leads to "Link
    // expired".
    ctx.db.exec("DELETE FROM google_connects WHERE attempt_id = ?", {attempt});
    ctx.db.exec("DELETE FROM google_form_states WHERE page_id = ?", {attempt});
    sendHtml(res, GooglePages::message("Google connected",
                                       "Google is connected. You can close this tab and return "
                                       "to vorlen."));
}

} // namespace

// The handlers keep a reference to ctx, so it must outlive the server.
void registerGoogleRoutes(httplib::Server& server, ServerContext& ctx)
{
    server.Get("/v1/auth/google/browser",
               [&ctx](const Req& req, Res& res) { handleBrowserStart(ctx, req, res); });
    server.Get(R"(/v1/auth/google/page/([0-9a-f]+))",
               [&ctx](const Req& req, Res& res) { handleBrowserPage(ctx, req, res); });
    server.Post(R"(/v1/auth/google/page/([0-9a-f]+))",
                [&ctx](const Req& req, Res& res) { handleBrowserContinue(ctx, req, res); });
    server.Get("/v1/auth/google/poll",
               [&ctx](const Req& req, Res& res) { handleBrowserPoll(ctx, req, res); });
    server.Get("/v1/google/auth", [&ctx](const Req& req, Res& res) { handleConnectStart(ctx, req, res); });
    server.Post("/v1/google/auth/session",
                [&ctx](const Req& req, Res& res) { handleConnectSession(ctx, req, res); });
    // The pattern takes exactly 64 lowercase hex digits, so it has to change together with the
    // format of crypto::randomHexToken.
    server.Get(R"(/v1/google/auth/code/([0-9a-f]{64}))",
               [&ctx](const Req& req, Res& res) { handleConnectCode(ctx, req, res); });
    server.Get(R"(/v1/google/auth/consent/([0-9a-f]+))",
               [&ctx](const Req& req, Res& res) { handleConsentPage(ctx, req, res); });
    server.Post(R"(/v1/google/auth/consent/([0-9a-f]+))",
                [&ctx](const Req& req, Res& res) { handleConsent(ctx, req, res); });
    registerGoogleSyncRoutes(server, ctx);
}

} // namespace vorlen::server
