/*
 * Checks the limits applied to requests before a route does its work: JSON nesting, body length,
 * content type and the Host header. Ordinary cases go through DevServer::call or an httplib
 * client, while those needing exact or incomplete headers are built as text and sent with
 * rawExchange. Servers are static and shared by the tests of a suite, so a case must not change
 * state that another relies on, and several tests end with a plain request to show that the server
 * still answers.
 */
#include "browser_forms.h"
#include "dev_server.h"
#include "raw_http.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <httplib.h>

using nlohmann::json;
using vorlen::test::DevServer;
using vorlen::test::rawExchange;

namespace {

// A body whose value under "events" is `depth` arrays nested in each other.
std::string nested(const std::string& prefix, size_t depth)
{
    // The prefix must open the object and end where a key may follow. For prefix "{" and depth 2
    // the result is {"events": [[]]}.
    return prefix + "\"events\": " + std::string(depth, '[') + std::string(depth, ']') + "}";
}

struct Route
{
    const char* method;
    const char* path;   // "{m}" is a meeting id
    const char* prefix; // the body up to the nested key
};

// Lets the test framework print a failing case as method and path.
std::ostream& operator<<(std::ostream& out, const Route& r)
{
    return out << r.method << " " << r.path;
}

// One server for all cases: each must leave it answering.
class RequestLimitsTest : public ::testing::Test
{
protected:
    // Runs once per suite, and DeepJsonTest is a suite of its own beside RequestLimitsTest. Each
    // therefore gets a fresh server, token and meeting in the same static members, one after the
    // other.
    static void SetUpTestSuite()
    {
        server = new DevServer();
        token = server->signUp("limits@example.test");
        meeting = server
                      ->call("POST", "/v1/meetings", token,
                             json{{"displayName", "Deep"},
                                  {"folderId", nullptr},
                                  {"includeCamera", false},
                                  {"includeSystemAudio", false}})
                      .body["id"];
        server->call("POST", "/__test/process/" + meeting + "/complete");
        // The calendar routes need a linked account; without it the accepted case at the nesting
        // limit could not return 200.
        ASSERT_TRUE(vorlen::test::connectGoogle(*server, token, "deep@gmail.test"));
    }
    static void TearDownTestSuite()
    {
        delete server;
        // Cleared so that no later code can use the deleted server.
        server = nullptr;
    }
    static std::string withMeeting(std::string text)
    {
        // Searches from the start after each replacement, so the loop ends only because a meeting
        // id does not contain "{m}" itself.
        for (auto at = text.find("{m}"); at != std::string::npos; at = text.find("{m}"))
            text.replace(at, 3, meeting);
        return text;
    }

    static DevServer* server;
    static std::string token, meeting;
};

DevServer* RequestLimitsTest::server = nullptr;
std::string RequestLimitsTest::token, RequestLimitsTest::meeting;

class DeepJsonTest : public RequestLimitsTest, public ::testing::WithParamInterface<Route>
{};

TEST_P(DeepJsonTest, IsRefusedAndTheServerKeepsAnswering)
{
    // 100000 arrays make a body of about 200 kB, so it is refused for depth and not for length. A
    // parser that recursed once per level could exhaust the stack, which the follow-up request
    // would reveal.
    const Route& r = GetParam();
    const auto reply =
        server->call(r.method, withMeeting(r.path), token, nested(withMeeting(r.prefix), 100000));
    EXPECT_EQ(reply.status, 400) << reply.raw.substr(0, 200);
    EXPECT_EQ(reply.body["code"], "INVALID_JSON");
    EXPECT_EQ(server->call("GET", "/v1/auth/me", token).status, 200);
}

// The prefixes carry the other fields of each route, leaving the nested value as the reason for
// refusal. The pattern in the last entry matches no path used here, in case the fault were ever
// accepted.
INSTANTIATE_TEST_SUITE_P(
    Routes, DeepJsonTest,
    ::testing::Values(
        Route{"POST", "/v1/google/calendar", "{\"meetingId\": \"{m}\", "},
        Route{"POST", "/v1/google/calendar/action", "{\"meetingId\": \"{m}\", \"actionIndex\": 0, "},
        Route{"POST", "/v1/auth/login", "{\"email\": \"a@b.test\", \"password\": \"password123\", "},
        Route{"POST", "/v1/meetings", "{\"displayName\": \"x\", "}, Route{"PATCH", "/v1/meetings/{m}", "{"},
        Route{"POST", "/v1/meetings/{m}/cues", "{\"positionMs\": 1, \"kind\": \"mark\", "},
        Route{"POST", "/__test/faults", "{\"status\": 500, \"path\": \"^/never$\", "}));

TEST_F(RequestLimitsTest, NestingUpToTheLimitIsAccepted)
{
    // The object itself is the first level; 63 arrays inside it make 64.
    const auto atLimit = server->call("POST", "/v1/google/calendar", token,
                                      nested(withMeeting("{\"meetingId\": \"{m}\", "), 63));
    EXPECT_EQ(atLimit.status, 200) << atLimit.raw;
    // One more array makes 65 levels, the first depth to be refused.
    const auto overLimit = server->call("POST", "/v1/google/calendar", token,
                                        nested(withMeeting("{\"meetingId\": \"{m}\", "), 64));
    EXPECT_EQ(overLimit.status, 400);
    EXPECT_EQ(overLimit.body["code"], "INVALID_JSON");
}

// Each line in headers must end in CRLF, because the blank line that closes the header block is
// added straight after them. No length is added for the body; a caller that wants one declares it.
std::string request(const std::string& method, const std::string& path, const std::string& headers,
                    const std::string& body = {})
{
    return method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n" + headers + "\r\n" +
           body;
}

TEST_F(RequestLimitsTest, BodiesOfUnknownOrExcessiveLengthAreRefusedBeforeTheyAreRead)
{
    // Within this test the name hides the json type.
    const std::string json = "Content-Type: application/json\r\n";
    // The declared size is refused without waiting for a byte of it.
    const auto big =
        rawExchange(server->port(), request("POST", "/v1/auth/login", json + "Content-Length: 2097152\r\n"));
    // The request declares 2 MiB but sends no body, so the answer can only come from the headers;
    // a server waiting for the data would leave both sides blocked.
    EXPECT_EQ(big.status, 413);
    EXPECT_EQ(big.body["code"], "PAYLOAD_TOO_LARGE");
    // Only the upload route streams; other paths that end in /media are held to the JSON limit.
    for (const char* path : {"/v1/nothing/media", "/v1/meetings/a/b/media", "/v1/meetings/a/media/x"}) {
        // Sent without token or content type, so the length check must come before the checks for
        // those and before the route lookup.
        const auto other = rawExchange(server->port(), request("POST", path, "Content-Length: 2097152\r\n"));
        EXPECT_EQ(other.status, 413) << path;
    }
    const auto chunked =
        rawExchange(server->port(), request("POST", "/v1/auth/login", json + "Transfer-Encoding: chunked\r\n",
                                            "2\r\n{}\r\n0\r\n\r\n"));
    // The chunked body is complete and well formed, so it is the missing length that is refused,
    // not the framing.
    EXPECT_EQ(chunked.status, 411);
    EXPECT_EQ(chunked.body["code"], "LENGTH_REQUIRED");
    // Has a body but neither a length nor chunked coding.
    const auto unsized = rawExchange(server->port(), request("POST", "/v1/auth/login", json, "{}"));
    EXPECT_EQ(unsized.status, 411);
    // The upload route takes up to 16 GiB; a larger declared file is refused before it is read.
    const auto huge =
        rawExchange(server->port(), request("POST", "/v1/meetings/" + meeting + "/media",
                                            "Authorization: Bearer " + token +
                                                "\r\nContent-Type: multipart/form-data; boundary=x\r\n"
                                                "Content-Length: 17179869185\r\n"));
    // 16 GiB is 17179869184 bytes, and the declared length is one more.
    EXPECT_EQ(huge.status, 413);
    EXPECT_EQ(huge.body["code"], "PAYLOAD_TOO_LARGE");
    EXPECT_EQ(server->call("GET", "/v1/auth/me", token).status, 200);
}

TEST_F(RequestLimitsTest, ChunkedUploadsStillStreamPastTheJsonLimit)
{
    const std::string boundary = "limitsBoundary";
    // 3 MiB is above the 2 MiB that is refused on the JSON routes, so success shows the upload is
    // exempt.
    const std::string file(3 * 1024 * 1024, 'v');
    // The kind part precedes the file, so it is known before the file's bytes arrive. The last
    // boundary carries two extra hyphens to end the form.
    const std::string body =
        "--" + boundary + "\r\nContent-Disposition: form-data; name=\"kind\"\r\n\r\nwebcam\r\n--" + boundary +
        "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"c.mp4\"\r\n"
        "Content-Type: video/mp4\r\n\r\n" +
        file + "\r\n--" + boundary + "--\r\n";
    auto client = server->client();
    size_t sent = 0;
    // A provider given without a length makes the client use chunked coding. It is called again
    // and again until done().
    auto result = client->Post(
        "/v1/meetings/" + meeting + "/media", {{"Authorization", "Bearer " + token}},
        [&](size_t, httplib::DataSink& sink) {
            // The final piece is shorter when less than 64 KiB remains; sent carries the position
            // from call to call.
            const size_t n = std::min<size_t>(64 * 1024, body.size() - sent);
            sink.write(body.data() + sent, n);
            sent += n;
            // done() writes the closing chunk. Without it the provider would go on being called
            // with nothing left to send.
            if (sent == body.size())
                sink.done();
            return true;
        },
        "multipart/form-data; boundary=" + boundary);
    ASSERT_TRUE(result);
    ASSERT_EQ(result->status, 200) << result->body;
    // The reported size counts the file alone, without the form's boundaries and part headers.
    EXPECT_EQ(json::parse(result->body)["size"], file.size());
    EXPECT_EQ(server->call("GET", "/v1/meetings/" + meeting + "/media/webcam", token).raw, file);
}

TEST_F(RequestLimitsTest, JsonBodiesNeedTheJsonContentType)
{
    // A complete registration, so that only the content type can be the reason for a refusal.
    const std::string body =
        json{{"email", "typed@example.test"}, {"password", "password123"}, {"name", "T"}}.dump();
    // The types a web page may post without asking first, each with a body of its kind that carries
    // the JSON, and no type at all.
    const std::vector<std::pair<std::string, std::string>> typed = {
        {"text/plain", body},
        {"application/x-www-form-urlencoded", body},
        {"multipart/form-data; boundary=x",
         "--x\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\n" + body + "\r\n--x--\r\n"},
        {"", body}};
    for (const auto& [type, content] : typed) {
        // Sent raw so that the type goes out exactly as listed, or not at all for the last entry.
        // The length is declared, since its absence would give 411 instead.
        const auto reply = rawExchange(
            server->port(), request("POST", "/v1/auth/register",
                                    (type.empty() ? std::string() : "Content-Type: " + type + "\r\n") +
                                        "Content-Length: " + std::to_string(content.size()) + "\r\n",
                                    content));
        EXPECT_EQ(reply.status, 415) << type;
        EXPECT_EQ(reply.body["code"], "UNSUPPORTED_MEDIA_TYPE") << type;
    }
    // Nothing was registered by the refused requests; parameters and case are allowed.
    EXPECT_EQ(server->lastCodeFor("typed@example.test"), "");
    auto client = server->client();
    auto accepted = client->Post("/v1/auth/register", body, "Application/JSON; charset=utf-8");
    ASSERT_TRUE(accepted);
    // The same body now creates the account, which shows that nothing else in it was wrong.
    EXPECT_EQ(accepted->status, 201) << accepted->body;
    auto profile = client->Patch("/v1/auth/me", {{"Authorization", "Bearer " + token}},
                                 json{{"name", "Renamed"}}.dump(), "text/plain");
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->status, 415);
    // The refused PATCH must leave the name given at sign-up; this also relies on no other test
    // renaming the shared account.
    EXPECT_EQ(server->call("GET", "/v1/auth/me", token).body["name"], "Test User");
}

struct HostCase
{
    const char* host; // nullptr: no Host header
    int status;
};

// Streaming a null char pointer is undefined, so the missing header gets a text of its own.
std::ostream& operator<<(std::ostream& out, const HostCase& c)
{
    return out << (c.host ? c.host : "(none)");
}

class HostCheckTest : public ::testing::TestWithParam<HostCase>
{
protected:
    // No account is created: an allowed host is recognised by the 401 for the missing token.
    static void SetUpTestSuite() { server = new DevServer(); }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }
    static DevServer* server;
};

DevServer* HostCheckTest::server = nullptr;

TEST_P(HostCheckTest, OnlyLoopbackNamesAreAnswered)
{
    const HostCase& c = GetParam();
    // A null host leaves the line out, while an empty one still sends "Host: " with no value; both
    // are tested.
    const std::string host = c.host ? "Host: " + std::string(c.host) + "\r\n" : std::string();
    // An allowed name reaches the route, which wants a token.
    const auto reply =
        rawExchange(server->port(), "GET /v1/auth/me HTTP/1.1\r\n" + host + "Connection: close\r\n\r\n");
    EXPECT_EQ(reply.status, c.status);
    if (c.status == 421) {
        EXPECT_EQ(reply.body["code"], "MISDIRECTED_REQUEST");
    }
}

// Letter case and the port number do not matter, so "LocalHost:1" is accepted although the server
// listens elsewhere. Names that merely begin with an allowed one are refused, as are a port with a
// letter in it and text after the closing bracket. Tests are named by index because hosts contain
// dots and colons, which test names may not.
INSTANTIATE_TEST_SUITE_P(
    Hosts, HostCheckTest,
    ::testing::Values(HostCase{"127.0.0.1", 401}, HostCase{"127.0.0.1:8787", 401}, HostCase{"localhost", 401},
                      HostCase{"LocalHost:1", 401}, HostCase{"[::1]:8787", 401}, HostCase{"[::1]", 401},
                      HostCase{"evil.test", 421}, HostCase{"localhost.evil.test", 421},
                      HostCase{"127.0.0.1.nip.io:8787", 421}, HostCase{"evil.test:8787", 421},
                      HostCase{"127.0.0.1:80x", 421}, HostCase{"[::1]evil", 421}, HostCase{"", 421},
                      HostCase{nullptr, 421}),
    [](const ::testing::TestParamInfo<HostCase>& info) { return "Case" + std::to_string(info.index); });

} // namespace
