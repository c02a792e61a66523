// Token step, base address, error mapping and the split between mapped and raw failures.

#include "api_test_fixture.h"
#include "run_task.h"
#include "vorlen_api_client/vorlen_api_client.h"
#include "vorlen_api_client/vorlen_api_exception.h"
#include "vorlen_models/google_browser_login_poll.h"
#include "vorlen_models/meeting.h"
#include "vorlen_models/meeting_bundle.h"
#include "vorlen_models/user.h"

#include <QCoroTask>
#include <QTcpServer>
#include <functional>

namespace vorlen::test {
namespace {

// One client goes through four token states in turn. Each request must reflect the token held when
// it is sent, not the one held when the client was built.
TEST_F(ApiTest, BearerHeaderFollowsTheTokenAtSendTime)
{
    // Serves logout as well as me, because logout ignores the body it gets.
    m_peer.setDefault({200, samples::user});

    runTask(m_client->me());
    EXPECT_FALSE(m_peer.lastRequest().hasHeader("Authorization")) << "no token";

    // A token that is set but empty counts as none; otherwise the header would go out as "Bearer "
    // with nothing after it.
    m_client->setToken(QString());
    runTask(m_client->me());
    EXPECT_FALSE(m_peer.lastRequest().hasHeader("Authorization")) << "empty token";

    m_client->setToken(QStringLiteral("abc.def"));
    runTask(m_client->me());
    EXPECT_EQ(m_peer.lastRequest().header("Authorization"), "Bearer abc.def");

    // Clearing must also undo an earlier value, so this step has to follow the one that set
    // "abc.def".
    m_client->setToken(std::nullopt);
    runTask(m_client->logout());
    EXPECT_FALSE(m_peer.lastRequest().hasHeader("Authorization")) << "cleared token";
}

struct BaseUrlCase
{
    // Added to the peer's address before the client is built.
    std::string suffix;
    // The part of the suffix that must be left in the client's base URL.
    std::string keptSuffix;
};

class ApiBaseUrlTest : public ::testing::TestWithParam<BaseUrlCase>
{};

// Uses its own peer and client, because the client takes its base URL in the constructor and
// ApiTest has already built one from the plain address.
TEST_P(ApiBaseUrlTest, DropsExactlyOneTrailingSlash)
{
    LoopbackHttpPeer peer;
    peer.setDefault({200, samples::user});
    VorlenApiClient client(QString::fromStdString(peer.baseUrl() + GetParam().suffix));
    // For the suffix "//" one slash goes and one stays, so the auth address below contains
    // "//v1/google/auth".
    EXPECT_EQ(client.baseUrl().toStdString(), peer.baseUrl() + GetParam().keptSuffix);
    EXPECT_EQ(client.googleAuthUrl(QString()).toStdString(),
              peer.baseUrl() + GetParam().keptSuffix + "/v1/google/auth");
    runTask(client.me());
    // Qt's HTTP layer folds a doubled slash at the start of the path, so only the tail is checked.
    EXPECT_THAT(peer.lastRequest().path, ::testing::EndsWith("/v1/auth/me"));
}

// The last pair shows that a path prefix survives: "/api/" becomes "/api" and the operation's path
// follows it.
INSTANTIATE_TEST_SUITE_P(Suffixes, ApiBaseUrlTest,
                         ::testing::Values(BaseUrlCase{"", ""}, BaseUrlCase{"/", ""}, BaseUrlCase{"//", "/"},
                                           BaseUrlCase{"/api/", "/api"}));

// One failed response and what the exception must make of it.
struct MappingCase
{
    std::string name;
    int status;
    std::string body;
    // The Content-Type values the peer sends; the mapping reads the body as an error only if they
    // say JSON.
    std::vector<std::string> contentTypes;
    std::string expectedMessage; // empty: the HTTP layer's own text, which is not checked word for word
    // Without a value the exception must have no code at all, which is different from an empty
    // one.
    std::optional<std::string> expectedCode;
};

void PrintTo(const MappingCase& c, std::ostream* os)
{
    *os << c.name;
}

class ApiErrorMappingTest : public ApiTest, public ::testing::WithParamInterface<MappingCase>
{};

// me() is one of the mapped operations, which replace the HTTP layer's message with the server's
// error text where there is one.
TEST_P(ApiErrorMappingTest, MappedFailureCarriesMessageStatusAndCode)
{
    const MappingCase& c = GetParam();
    m_peer.setDefault({c.status, c.body, c.contentTypes});
    try {
        runTask(m_client->me());
        // FAIL returns from the test and does not throw, so the handler below cannot swallow it.
        // An exception of another type passes the handler and GoogleTest reports it.
        FAIL() << "no failure";
    } catch (const VorlenApiException& e) {
        EXPECT_EQ(e.kind(), VorlenApiException::Kind::httpStatus);
        EXPECT_EQ(e.statusCode(), c.status);
        // With no usable error text the message falls back to the HTTP layer's. It must not be the
        // unreachable text, because the server did answer.
        if (c.expectedMessage.empty()) {
            EXPECT_FALSE(e.message().isEmpty());
            EXPECT_NE(e.message(), "Cannot reach the server. Make sure it is running.");
        } else {
            EXPECT_EQ(e.message().toStdString(), c.expectedMessage);
        }
        EXPECT_STREQ(e.what(), e.message().toUtf8().constData());
        // The code is converted inside its optional, so a missing code is compared as missing.
        EXPECT_EQ(e.code() ? std::optional(e.code()->toStdString()) : std::nullopt, c.expectedCode);
    }
}

// The server's text is used if the content type is JSON, with or without parameters, and the body
// is an object whose "error" is a non-empty string. The last six rows each break one of these
// conditions and expect the fallback. A numeric code is dropped without losing the message beside
// it.
INSTANTIATE_TEST_SUITE_P(
    Responses, ApiErrorMappingTest,
    ::testing::Values(
        MappingCase{"ErrorAndCode",
                    400,
                    R"({"error":"Bad e-mail","code":"BAD_EMAIL"})",
                    {"application/json"},
                    "Bad e-mail",
                    "BAD_EMAIL"},
        MappingCase{"NumericCodeIsDropped",
                    401,
                    R"({"error":"Signed out","code":401})",
                    {"application/json"},
                    "Signed out",
                    std::nullopt},
        MappingCase{"CharsetParameter",
                    409,
                    R"({"error":"Taken"})",
                    {"application/json; charset=utf-8"},
                    "Taken",
                    std::nullopt},
        MappingCase{"NoErrorMember", 500, R"({"message":"boom"})", {"application/json"}, "", std::nullopt},
        MappingCase{"EmptyError", 500, R"({"error":""})", {"application/json"}, "", std::nullopt},
        MappingCase{"ErrorNotText", 422, R"({"error":{"text":"x"}})", {"application/json"}, "", std::nullopt},
        MappingCase{"NotJsonContentType", 400, R"({"error":"hidden"})", {"text/plain"}, "", std::nullopt},
        MappingCase{"MalformedJson", 502, R"({"error":)", {"application/json"}, "", std::nullopt},
        MappingCase{"ArrayBody", 400, R"(["error"])", {"application/json"}, "", std::nullopt}),
    [](const auto& info) { return info.param.name; });

// A port that nothing listens on: bound, then closed again.
int closedPort()
{
    QTcpServer server;
    // Port 0 lets the system pick a free port.
    server.listen(QHostAddress::LocalHost, 0);
    // Must be read before close(), since a server that is not listening reports port 0.
    const int port = server.serverPort();
    server.close();
    return port;
}

// Both operations meet the same refused connection. me() is mapped and gives the fixed text for
// users, while listMeetings() is raw and keeps the HTTP layer's wording.
TEST(ApiUnreachableTest, MappedAndRawFailuresOfARefusedConnection)
{
    VorlenApiClient client(QStringLiteral("http://127.0.0.1:%1").arg(closedPort()));
    try {
        runTask(client.me());
        FAIL() << "no failure";
    } catch (const VorlenApiException& e) {
        EXPECT_EQ(e.kind(), VorlenApiException::Kind::connectionFailed);
        EXPECT_TRUE(e.isUnreachable());
        EXPECT_EQ(e.message(), "Cannot reach the server. Make sure it is running.");
        // No response arrived, so there is neither a status nor a code to report.
        EXPECT_FALSE(e.statusCode());
        EXPECT_FALSE(e.code());
    }
    try {
        runTask(client.listMeetings());
        FAIL() << "no failure";
    } catch (const VorlenApiException& e) {
        EXPECT_EQ(e.kind(), VorlenApiException::Kind::connectionFailed) << "the same kind, unmapped";
        EXPECT_FALSE(e.statusCode());
        EXPECT_FALSE(e.message().isEmpty());
        EXPECT_NE(e.message(), "Cannot reach the server. Make sure it is running.");
    }
}

// A TLS client meeting a plain HTTP peer fails its handshake.
TEST_F(ApiTest, FailedHandshakeIsATlsFailure)
{
    m_peer.setDefault({200, samples::user});
    // Changes just the scheme, so the client reaches the same host and port but opens with a TLS
    // handshake that the peer cannot answer.
    VorlenApiClient client(
        QString::fromStdString(m_peer.baseUrl()).replace(QStringLiteral("http:"), QStringLiteral("https:")));
    try {
        runTask(client.me());
        FAIL() << "no failure";
    } catch (const VorlenApiException& e) {
        // The TCP connection itself succeeds, so this must be told apart from connectionFailed.
        EXPECT_EQ(e.kind(), VorlenApiException::Kind::tls) << e.what();
        EXPECT_FALSE(e.statusCode());
    }
}

// getMeeting throws the unmapped failure, but the server's text and code travel with it in
// serverMessage() and code().
TEST_F(ApiTest, RawOperationsKeepTheHttpLayersWording)
{
    m_peer.setDefault({404, R"({"error":"Meeting not found","code":"NOT_FOUND"})"});
    try {
        runTask(m_client->getMeeting("m1"));
        FAIL() << "no failure";
    } catch (const VorlenApiException& e) {
        EXPECT_EQ(e.kind(), VorlenApiException::Kind::httpStatus);
        EXPECT_EQ(e.statusCode(), 404);
        EXPECT_NE(e.message(), "Meeting not found") << "getMeeting must not map its failure";
        EXPECT_EQ(e.serverMessage(), "Meeting not found");
        EXPECT_EQ(e.code(), "NOT_FOUND");
        // The raw failure still lets a caller map it later.
        const VorlenApiException mapped = VorlenApiException::fromTransportError(e);
        // Mapping moves the server's text into message() and what(), and leaves kind and code as
        // they were.
        EXPECT_EQ(mapped.message(), "Meeting not found");
        EXPECT_STREQ(mapped.what(), "Meeting not found");
        EXPECT_EQ(mapped.code(), "NOT_FOUND");
        EXPECT_EQ(mapped.kind(), VorlenApiException::Kind::httpStatus);
    }
}

// pollGoogleBrowserLogin sends its state in the query, so a message quoting the full address would
// reveal it in logs or on screen.
TEST_F(ApiTest, FailureTextsNeverCarryTheAddressesQuery)
{
    m_peer.setDefault({500, R"({"error":"Internal","code":"INTERNAL"})"});
    try {
        runTask(m_client->pollGoogleBrowserLogin(QStringLiteral("secret-poll-state")));
        FAIL() << "no failure";
    } catch (const VorlenApiException& e) {
        EXPECT_FALSE(e.message().contains(QStringLiteral("secret-poll-state"))) << e.what();
        EXPECT_EQ(std::string(e.what()).find("secret-poll-state"), std::string::npos);
        // The path has to remain, which shows that the query alone was cut and keeps the failing
        // operation recognisable.
        EXPECT_TRUE(e.message().contains(QStringLiteral("/v1/auth/google/poll"))) << e.what();
    }
}

// registerAccount is mapped, so the server's sentence can be shown as it is, while the status lets
// a caller recognise this case.
TEST_F(ApiTest, RegisteringATakenAddressGivesStatus409)
{
    m_peer.setDefault({409, R"({"error":"An account with this email already exists"})"});
    try {
        runTask(m_client->registerAccount("a@b.test", "A", "pw"));
        FAIL() << "no failure";
    } catch (const VorlenApiException& e) {
        EXPECT_EQ(e.statusCode(), 409);
        EXPECT_EQ(e.message(), "An account with this email already exists");
    }
}

struct ShapeCase
{
    std::string name;
    std::string body;
    // An empty list stands for a response without a Content-Type.
    std::vector<std::string> contentTypes;
};

void PrintTo(const ShapeCase& c, std::ostream* os)
{
    *os << c.name;
}

using Kind = VorlenApiException::Kind;

class ApiResponseShapeTest : public ApiTest, public ::testing::WithParamInterface<ShapeCase>
{};

// Returns the kind of the API exception that call throws. Other exception types pass through to
// GoogleTest.
Kind failureKind(const std::function<void()>& call)
{
    try {
        call();
    } catch (const VorlenApiException& e) {
        return e.kind();
    }
    // FAIL cannot be used here, because it returns without a value and this function must return a
    // Kind.
    ADD_FAILURE() << "no failure";
    return Kind::other;
}

// A wrong shape is a bad body, never mapped, whatever kind the operation is.
TEST_P(ApiResponseShapeTest, WrongShapeIsABadBody)
{
    m_peer.setDefault({200, GetParam().body, GetParam().contentTypes});
    EXPECT_EQ(failureKind([&] { runTask(m_client->me()); }), Kind::badBody) << "mapped operation";
    EXPECT_EQ(failureKind([&] { runTask(m_client->listMeetings()); }), Kind::badBody) << "raw operation";
}

// These bodies arrive with status 200. The first two hold a valid user, so for me() the content
// type alone is wrong; WrongType has a number where the id must be text.
INSTANTIATE_TEST_SUITE_P(
    Bodies, ApiResponseShapeTest,
    ::testing::Values(ShapeCase{"TextPlainObject", samples::user, {"text/plain"}},
                      ShapeCase{"NoContentType", samples::user, {}},
                      ShapeCase{"Malformed", "{", {"application/json"}},
                      ShapeCase{"EmptyBody", "", {"application/json"}},
                      ShapeCase{"WrongType", R"({"id":1,"email":"e","name":"n"})", {"application/json"}}),
    [](const auto& info) { return info.param.name; });

// The first element is valid, so the error has to count to index 1. Its start of 1.5 is a number
// but not a whole one, and the text must name both the place and the value.
TEST_F(ApiTest, TypeErrorNamesTheListElementAndKey)
{
    m_peer.setDefault({200, std::string("[") + samples::meeting +
                                R"(,{"id":"m2","start":1.5,"createdAt":1,"updatedAt":1}])"});
    try {
        runTask(m_client->listMeetings());
        FAIL() << "no failure";
    } catch (const VorlenApiException& e) {
        EXPECT_EQ(e.kind(), Kind::badBody);
        EXPECT_FALSE(e.statusCode()) << "the request itself succeeded";
        EXPECT_THAT(e.what(), ::testing::HasSubstr("[1].start"));
        EXPECT_THAT(e.what(), ::testing::HasSubstr("1.5"));
    }
}

// registerAccount and emailMeeting return nothing from the body yet still require an object, so an
// array fails. logout and trashMeeting accept an empty body without a content type.
TEST_F(ApiTest, AnswerMustBeAnObjectEvenWhereItIsNotRead)
{
    m_peer.setDefault({200, "[]"});
    EXPECT_EQ(failureKind([&] { runTask(m_client->registerAccount("a", "b", "c")); }), Kind::badBody);
    EXPECT_EQ(failureKind([&] { runTask(m_client->emailMeeting("m1")); }), Kind::badBody);
    m_peer.setDefault({200, "", {}});
    EXPECT_NO_THROW(runTask(m_client->logout())) << "bodies of operations without a result are ignored";
    EXPECT_NO_THROW(runTask(m_client->trashMeeting("m1")));
}

} // namespace
} // namespace vorlen::test
