/*
 * Drives two browser flows over HTTP: signing in with Google, and connecting an account that
 * already exists to Google's calendar, sheets and drive. In both, an address leads to a page, the
 * page's form is posted back with the state it displayed, and a later JSON call shows whether the
 * server recorded the result. The raw client is used where a redirect or the HTML itself matters,
 * while server.call handles the JSON routes. Each test starts its own DevServer, and the steps
 * inside a test build on each other, so their order matters.
 */
#include "browser_forms.h"
#include "dev_server.h"

#include <gtest/gtest.h>
#include <httplib.h>

using nlohmann::json;
using vorlen::test::DevServer;

namespace {

using vorlen::test::formStateOf;
using vorlen::test::pathOf;

// Two different states are in play. The one in the JSON reply is for polling and stays with the
// program that began the sign-in; the other is printed in the form and proves that the page was
// shown. Polling says not ready before the form is posted, delivers user and token once
// afterwards, and then answers 404.
TEST(GoogleTest, BrowserSignInCompletesOnContinueAndHandsOutTheSessionOnce)
{
    DevServer server;
    const auto start = server.call("GET", "/v1/auth/google/browser");
    ASSERT_EQ(start.status, 200);
    const std::string state = start.body["state"];
    const std::string page = pathOf(start.body["url"]);
    EXPECT_EQ(page.find(state), std::string::npos); // the address in the browser does not reveal the state

    // The extra parentheses are needed because the preprocessor splits macro arguments at commas
    // inside braces.
    EXPECT_EQ(server.call("GET", "/v1/auth/google/poll?state=" + state).body, (json{{"ready", false}}));
    auto client = server.client();
    auto html = client->Get(page);
    // The client's result is empty when no response arrived, so it has to be asserted before it is
    // dereferenced.
    ASSERT_TRUE(html);
    EXPECT_NE(html->body.find("Continue"), std::string::npos);
    auto done = client->Post(page, "email=sam%40gmail.test&name=Sam+G&state=" + formStateOf(html->body),
                             "application/x-www-form-urlencoded");
    ASSERT_TRUE(done);
    EXPECT_EQ(done->status, 200);

    const auto ready = server.call("GET", "/v1/auth/google/poll?state=" + state);
    ASSERT_EQ(ready.status, 200);
    EXPECT_EQ(ready.body["ready"], true);
    EXPECT_EQ(ready.body["user"]["email"], "sam@gmail.test");
    EXPECT_TRUE(ready.body["user"]["googleSub"].is_string());
    // The token from the poll has to work as an ordinary session token. The poll after it finds
    // nothing, because the first successful one used the state up.
    EXPECT_EQ(server.call("GET", "/v1/auth/me", ready.body["token"]).status, 200);
    EXPECT_EQ(server.call("GET", "/v1/auth/google/poll?state=" + state).status, 404);
}

// An email that already belongs to a password account must not be claimed through the Google form,
// so the post ends in a 409 conflict instead of a session.
TEST(GoogleTest, BrowserSignInDoesNotTakeOverAPasswordAccount)
{
    DevServer server;
    server.signUp("owner@example.test");
    const std::string page = pathOf(server.call("GET", "/v1/auth/google/browser").body["url"]);
    EXPECT_EQ(server.submitForm(page, "email=owner%40example.test&name=X").status, 409);
}

// Walks one account through the whole connection: not connected, consent given, each export used,
// then disconnected. The exports need both the connection and a processed meeting, and
// disconnecting has to come last because it makes them answer 403.
TEST(GoogleTest, ConnectionPageThenCalendarSheetsDriveAreRecorded)
{
    DevServer server;
    const std::string token = server.signUp("g@example.test");
    const std::string meeting = server
                                    .call("POST", "/v1/meetings", token,
                                          json{{"displayName", "Sync"},
                                               {"folderId", nullptr},
                                               {"includeCamera", false},
                                               {"includeSystemAudio", false}})
                                    .body["id"];
    // Finishes processing through a test route. Without it there would be no summary, and the
    // action items, sheet rows and drive files below depend on one.
    server.call("POST", "/__test/process/" + meeting + "/complete");
    EXPECT_EQ(server.call("GET", "/v1/google/status", token).body, (json{{"connected", false}}));

    auto client = server.client();
    // The client must not follow redirects here, or the 303 and its Location header could not be
    // examined.
    auto redirect = client->Get("/v1/google/auth?token=" + token);
    ASSERT_TRUE(redirect);
    ASSERT_EQ(redirect->status, 303);
    const std::string consent = redirect->get_header_value("Location");
    EXPECT_EQ(consent.find(token), std::string::npos); // the session token leaves the address bar
    EXPECT_EQ(server.submitForm(consent, "email=g.drive%40gmail.test").status, 200);
    EXPECT_EQ(server.call("GET", "/v1/google/status", token).body,
              (json{{"connected", true}, {"email", "g.drive@gmail.test"}}));
    auto badToken = client->Get("/v1/google/auth?token=nope");
    ASSERT_TRUE(badToken);
    EXPECT_EQ(badToken->status, 401);

    const json good = {{"title", "Send budget"},
                       {"start", "2030-03-04"},
                       {"end", "2030-03-05"},
                       {"allDay", true},
                       {"attendees", json::array()}};
    // Empty start and end dates make this event impossible to place, so it supplies the one error
    // expected from the batch.
    const json undated = {{"title", "Someday"},
                          {"start", ""},
                          {"end", ""},
                          {"description", nullptr},
                          {"attendees", json::array()}};
    // json{good, undated} becomes an array because its elements are objects, not pairs that begin
    // with a string.
    const auto calendar = server.call("POST", "/v1/google/calendar", token,
                                      json{{"meetingId", meeting}, {"events", json{good, undated}}});
    ASSERT_EQ(calendar.status, 200) << calendar.raw;
    // One bad event does not fail the batch: the status stays 200, the dated event is created and
    // the undated one is reported.
    EXPECT_EQ(calendar.body["created"].size(), 1u);
    EXPECT_EQ(calendar.body["errors"].size(), 1u);

    // A single action takes the same fields as an event, plus the meeting and the position of the
    // action item it came from.
    json action = good;
    action["meetingId"] = meeting;
    action["actionIndex"] = 0;
    EXPECT_EQ(server.call("POST", "/v1/google/calendar/action", token, action).body["created"].size(), 1u);
    // An index beyond the action items is refused and must not leave an event behind, which the
    // count of two further down confirms.
    action["actionIndex"] = 99;
    EXPECT_EQ(server.call("POST", "/v1/google/calendar/action", token, action).status, 400);

    const auto sheet = server.call("POST", "/v1/google/sheets/actions", token, json{{"meetingId", meeting}});
    // The expected number of rows is read from the meeting's own summary, so the test holds
    // however many action items processing produces.
    const auto actions = server.call("GET", "/v1/meetings/" + meeting, token).body["summary"]["actionItems"];
    EXPECT_EQ(sheet.body["appended"], actions.size());
    const auto drive = server.call("POST", "/v1/google/drive/sync", token, json{{"meetingId", meeting}});
    EXPECT_EQ(drive.body["uploaded"].size(), 2u); // transcript and summary; no media uploaded

    const auto m = server.call("GET", "/v1/meetings/" + meeting, token).body["meeting"];
    // One id comes from the batch and one from the single action: 1 + 1 = 2.
    EXPECT_EQ(m["calendarEventIds"].size(), 2u);
    EXPECT_TRUE(m["sheetWebViewLink"].is_string());
    EXPECT_EQ(m["driveWebViewLink"], drive.body["driveWebViewLink"]);
    auto drivePage = client->Get(pathOf(m["driveWebViewLink"]));
    ASSERT_TRUE(drivePage);
    EXPECT_EQ(drivePage->status, 200);

    ASSERT_EQ(server.call("POST", "/v1/google/disconnect", token).status, 200);
    EXPECT_EQ(server.call("GET", "/v1/google/status", token).body["connected"], false);
    // The same sync that worked before is now refused, so the earlier permission does not outlive
    // the connection.
    EXPECT_EQ(server.call("POST", "/v1/google/drive/sync", token, json{{"meetingId", meeting}}).status, 403);
}

// Tries every wrong state before the right one. The refusals must neither complete the sign-in nor
// spoil it, since the last post still has to succeed on the same page.
TEST(GoogleTest, TheSignInFormNeedsTheStateOfThePageItCameFrom)
{
    DevServer server;
    const auto start = server.call("GET", "/v1/auth/google/browser");
    const std::string state = start.body["state"];
    const std::string page = pathOf(start.body["url"]);
    auto client = server.client();
    const std::string fields = "email=sam%40gmail.test&name=Sam";
    // Expects extra to bring its own leading &. A missing response becomes 0, which matches none
    // of the expected statuses, so a failed connection shows up as a plain mismatch.
    const auto post = [&](const std::string& extra) {
        auto reply = client->Post(page, fields + extra, "application/x-www-form-urlencoded");
        return reply ? reply->status : 0;
    };
    // Without showing the page there is no state to send; guesses and the poll secret do not count.
    EXPECT_EQ(post(""), 403);
    // Builds 71 letters and overwrites the first 7 with "&state=", leaving a guess of 64
    // characters. That is the length of a real state, so the refusal cannot be put down to size.
    std::string guessed(7 + 64, 'a');
    guessed.replace(0, 7, "&state=");
    EXPECT_EQ(post(guessed), 403);
    EXPECT_EQ(post("&state=" + state), 403);
    auto html = client->Get(page);
    ASSERT_TRUE(html);
    const std::string shown = formStateOf(html->body);
    ASSERT_EQ(shown.size(), 64u);
    EXPECT_EQ(server.call("GET", "/v1/auth/google/poll?state=" + state).body, (json{{"ready", false}}));
    // Showing the page again replaces the state.
    auto again = client->Get(page);
    ASSERT_TRUE(again);
    // Only the state shown last counts. The older one is refused although it was valid a moment
    // ago, and that refusal leaves the newer one usable.
    EXPECT_EQ(post("&state=" + shown), 403);
    EXPECT_EQ(post("&state=" + formStateOf(again->body)), 200);
    EXPECT_EQ(server.call("GET", "/v1/auth/google/poll?state=" + state).body["ready"], true);
}

// The page that connects an account is guarded like the sign-in page: a bare post is refused and
// leaves the account unconnected, while the same email sent through submitForm is accepted.
TEST(GoogleTest, TheConsentFormNeedsItsStateToo)
{
    DevServer server;
    const std::string token = server.signUp("consent@example.test");
    auto client = server.client();
    auto redirect = client->Get("/v1/google/auth?token=" + token);
    ASSERT_TRUE(redirect);
    const std::string consent = redirect->get_header_value("Location");
    auto refused = client->Post(consent, "email=c%40gmail.test", "application/x-www-form-urlencoded");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 403);
    EXPECT_EQ(server.call("GET", "/v1/google/status", token).body["connected"], false);
    EXPECT_EQ(server.submitForm(consent, "email=c%40gmail.test").status, 200);
    EXPECT_EQ(server.call("GET", "/v1/google/status", token).body["connected"], true);
}

// Covers the life of a code: it works once, works until just before five minutes have passed, and
// is refused afterwards. The server's clock is moved forward instead of waiting.
TEST(GoogleTest, ASessionCodeOpensTheConsentPageOnceAndOnlyForFiveMinutes)
{
    DevServer server;
    const std::string token = server.signUp("code@example.test");
    EXPECT_EQ(server.call("POST", "/v1/google/auth/session").status, 401);
    const auto session = server.call("POST", "/v1/google/auth/session", token);
    ASSERT_EQ(session.status, 200) << session.raw;
    // The reply holds the address and nothing else, and the address in turn must not contain the
    // session token.
    ASSERT_EQ(session.body.size(), 1u);
    const std::string url = session.body["url"];
    // rfind with position 0 looks only at the start of the string, so a result of 0 means that url
    // begins with this prefix.
    EXPECT_EQ(url.rfind("http://127.0.0.1:" + std::to_string(server.port()) + "/", 0), 0u) << url;
    EXPECT_EQ(url.find(token), std::string::npos);

    auto client = server.client();
    auto redirect = client->Get(pathOf(url));
    ASSERT_TRUE(redirect);
    ASSERT_EQ(redirect->status, 303);
    const std::string consent = redirect->get_header_value("Location");
    EXPECT_EQ(consent.rfind("/v1/google/auth/consent/", 0), 0u);
    // The code is spent: the same address leads nowhere a second time.
    auto reused = client->Get(pathOf(url));
    ASSERT_TRUE(reused);
    EXPECT_EQ(reused->status, 404);
    // Spending the code does not close the consent page it led to; the form there still completes
    // the connection.
    EXPECT_EQ(server.submitForm(consent, "email=code%40gmail.test").status, 200);
    EXPECT_EQ(server.call("GET", "/v1/google/status", token).body,
              (json{{"connected", true}, {"email", "code@gmail.test"}}));

    // An ASSERT inside a lambda leaves only the lambda, so a failed clock change is reported but
    // the test carries on.
    const auto advance = [&](std::int64_t ms) {
        ASSERT_EQ(server.call("POST", "/__test/clock", "", json{{"advanceMs", ms}}).status, 200);
    };
    const std::string fresh = server.call("POST", "/v1/google/auth/session", token).body["url"];
    // 5 * 60 * 1000 - 1000 is 299000 ms, one second short of the limit, so the code must still
    // redirect.
    advance(5 * 60 * 1000 - 1000);
    auto inTime = client->Get(pathOf(fresh));
    ASSERT_TRUE(inTime);
    EXPECT_EQ(inTime->status, 303);
    // A new code is needed because the previous one has just been spent. Its five minutes count
    // from the clock as already moved.
    const std::string stale = server.call("POST", "/v1/google/auth/session", token).body["url"];
    advance(5 * 60 * 1000);
    auto late = client->Get(pathOf(stale));
    ASSERT_TRUE(late);
    EXPECT_EQ(late->status, 404);
    std::string unknownCode = "/v1/google/auth/code/";
    unknownCode.append(64, '0');
    // A code that was never issued gets the same 404 as a spent or an expired one.
    auto unknown = client->Get(unknownCode);
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->status, 404);
}

} // namespace
