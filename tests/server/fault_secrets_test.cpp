// Faults of the reference server at upload, processing, /v1/auth/me and the Google poll: whatever
// comes back (an error page, a body that echoes what the request carried, a dropped connection),
// no failure text the app could show holds the session token, the verification code or the poll
// state.
#include "dev_server.h"
#include "run_task.h"
#include "vorlen_api_client/media_kind.h"
#include "vorlen_api_client/vorlen_api_client.h"
#include "vorlen_api_client/vorlen_api_exception.h"
#include "vorlen_models/google_browser_login_poll.h"
#include "vorlen_models/google_browser_login_start.h"
#include "vorlen_models/processing_start_result.h"
#include "vorlen_models/user.h"

#include <QString>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>

using nlohmann::json;
using vorlen::VorlenApiClient;
using vorlen::VorlenApiException;
using vorlen::test::DevServer;
using vorlen::test::runTask;

namespace {

// A new value needs a route in inject, a branch in run and an entry in cases.
enum class Operation { upload, process, me, poll };

struct FaultCase
{
    std::string name;
    Operation operation;
    // The fault's answer; "@SECRETS@" in it is replaced by every secret of the run.
    json fault;
};

// GoogleTest calls this to show a failing case by name instead of printing the fault's contents.
void PrintTo(const FaultCase& c, std::ostream* out)
{
    *out << c.name;
}

// Each test gets its own server, account and client. SetUp collects the three secrets while the
// server still answers normally, inject then plants the fault on one route, and run makes the
// client call that meets it.
class FaultSecretsTest : public ::testing::TestWithParam<FaultCase>
{
protected:
    void SetUp() override
    {
        m_token = m_server.signUp("faults@example.test");
        // The code has already been used by signUp, but its message is still in the outbox, so
        // this returns the same one.
        m_code = m_server.lastCodeFor("faults@example.test");
        m_meeting = m_server
                        .call("POST", "/v1/meetings", m_token,
                              json{{"displayName", "Faults"},
                                   {"folderId", nullptr},
                                   {"includeCamera", false},
                                   {"includeSystemAudio", false}})
                        .body["id"];
        m_client.setToken(QString::fromStdString(m_token));
        // Has to run before a fault is planted, because the state it returns is both a secret to
        // look for and the argument of the later poll.
        m_state = runTask(m_client.startGoogleBrowserLogin()).state.toStdString();
        m_dir = vorlen::test::makeTempDir("vorlen-fault-secrets-");
        std::ofstream(m_dir + "/mic.wav", std::ios::binary) << "recorded audio";
        // An empty secret would be found at position 0 of every text and fail the test for the
        // wrong reason. A failure here also keeps the test body from running.
        ASSERT_FALSE(m_token.empty());
        ASSERT_FALSE(m_code.empty());
        ASSERT_FALSE(m_state.empty());
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    std::vector<std::string> secrets() const { return {m_token, m_code, m_state}; }

    void inject(Operation operation, json fault)
    {
        // Both ends of each pattern are anchored, so a fault hits one route and leaves others
        // alone, for example /v1/auth/me but not /v1/auth/me/x.
        static const std::map<Operation, std::pair<const char*, std::string>> routes{
            {Operation::upload, {"POST", "^/v1/meetings/[^/]+/media$"}},
            {Operation::process, {"POST", "^/v1/meetings/[^/]+/process$"}},
            {Operation::me, {"GET", "^/v1/auth/me$"}},
            {Operation::poll, {"GET", "^/v1/auth/google/poll$"}}};
        // Every attempt meets the fault: Qt sends a request again on a connection closed before
        // any answer.
        fault["count"] = -1;
        fault["method"] = routes.at(operation).first;
        fault["path"] = routes.at(operation).second;
        // ServerError and DroppedConnection have no body, and reading one as a string would throw.
        if (fault.contains("body")) {
            std::string body = fault["body"].get<std::string>();
            std::string all;
            for (const auto& secret : secrets())
                all += secret + " ";
            // 9 is the length of "@SECRETS@". The loop replaces each occurrence, four in
            // SuccessOfTheWrongShape, and ends because the inserted text does not contain the
            // marker. The secrets go in as raw text, so a JSON body stays valid only while they
            // hold no quotes or backslashes.
            for (std::size_t at; (at = body.find("@SECRETS@")) != std::string::npos;)
                body.replace(at, 9, all);
            fault["body"] = body;
        }
        ASSERT_EQ(m_server.call("POST", "/__test/faults", "", fault).status, 201);
    }

    // Results are thrown away, since the test expects a VorlenApiException to leave this method.
    // Call it after inject, or the request gets the server's normal answer.
    void run(Operation operation)
    {
        const QString meeting = QString::fromStdString(m_meeting);
        switch (operation) {
        case Operation::upload:
            runTask(m_client.uploadMedia(QString::fromStdString(m_dir + "/mic.wav"),
                                         QStringLiteral("mic.wav"), vorlen::MediaKind::microphone, meeting,
                                         QStringLiteral("audio/wav")));
            break;
        case Operation::process:
            runTask(m_client.startProcessing(meeting));
            break;
        case Operation::me:
            runTask(m_client.me());
            break;
        case Operation::poll:
            runTask(m_client.pollGoogleBrowserLogin(QString::fromStdString(m_state)));
            break;
        }
    }

    DevServer m_server;
    // Must stay below m_server: members are built in the order of declaration, and this one reads
    // the port of the running server.
    VorlenApiClient m_client{QStringLiteral("http://127.0.0.1:%1").arg(m_server.port())};
    std::string m_token, m_code, m_state, m_meeting, m_dir;
};

TEST_P(FaultSecretsTest, NoFailureTextHoldsASecret)
{
    inject(GetParam().operation, GetParam().fault);
    try {
        run(GetParam().operation);
        // Reached when the client took the faulty answer for a success. Without it, such a case
        // would pass with no text checked.
        FAIL() << "the fault went unnoticed";
    } catch (const VorlenApiException& failure) {
        // The server's own "error" and "code" fields are passed on as they are, and are not probed.
        const std::vector<std::string> texts{failure.what(), failure.message().toStdString()};
        // Compares each text with each secret, two by three, and prints the text in which one was
        // found.
        for (const auto& text : texts)
            for (const auto& secret : secrets())
                EXPECT_EQ(text.find(secret), std::string::npos) << "in \"" << text << "\"";
    }
}

// Pairs each operation with each fault. Seven faults for four operations make 28, less the two 200
// answers skipped for uploads, so 26 cases. The list is built before a server exists, which is why
// the bodies carry a marker in place of the secrets.
std::vector<FaultCase> cases()
{
    // In EchoingJsonOutsideItsMessage the secrets sit in "request", away from the "error" and
    // "code" fields that the client passes on. DroppedConnection has no status, so the lookup
    // below gives 0 and uploads keep it.
    const std::vector<std::pair<const char*, json>> faults{
        {"ServerError", json{{"status", 500}}},
        {"Unauthorised",
         json{{"status", 401}, {"body", R"({"error":"Unauthorized","code":"UNAUTHORIZED"})"}}},
        {"EchoingPage",
         json{{"status", 502}, {"body", "<html><body>Bad gateway for @SECRETS@</body></html>"}}},
        {"EchoingJsonOutsideItsMessage",
         json{{"status", 400}, {"body", R"({"error":"Bad request","code":"BAD","request":"@SECRETS@"})"}}},
        {"SuccessOfTheWrongShape",
         json{{"status", 200},
              {"body", R"({"id":"@SECRETS@","status":"@SECRETS@","ready":"@SECRETS@","user":"@SECRETS@"})"}}},
        {"SuccessAsText", json{{"status", 200}, {"body", "@SECRETS@"}}},
        {"DroppedConnection", json{{"drop", true}}},
    };
    const std::vector<std::pair<const char*, Operation>> operations{{"Upload", Operation::upload},
                                                                    {"Process", Operation::process},
                                                                    {"Me", Operation::me},
                                                                    {"GooglePoll", Operation::poll}};
    std::vector<FaultCase> out;
    for (const auto& [operationName, operation] : operations) {
        for (const auto& [faultName, fault] : faults) {
            // An upload's success answer is not read: a 200 of any shape is a success there.
            if (operation == Operation::upload && fault.value("status", 0) == 200)
                continue;
            // Joins both names, as in "UploadServerError". They become test names, so each pair
            // must be unique and made of letters, digits or underscores.
            out.push_back({std::string(operationName) + faultName, operation, fault});
        }
    }
    return out;
}

INSTANTIATE_TEST_SUITE_P(Faults, FaultSecretsTest, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<FaultCase>& info) { return info.param.name; });

} // namespace
