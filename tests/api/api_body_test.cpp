// Reading answers: bundles and meeting lists straight from their JSON text, the nesting limit on
// every body, and failure texts that carry nothing of the body.

#include "api_test_fixture.h"
#include "run_task.h"
#include "vorlen_api_client/vorlen_api_client.h"
#include "vorlen_api_client/vorlen_api_exception.h"
#include "vorlen_models/auth_session.h"
#include "vorlen_models/google_browser_login_poll.h"
#include "vorlen_models/meeting.h"
#include "vorlen_models/meeting_bundle.h"
#include "vorlen_models/user.h"

#include <QCoroTask>
#include <functional>
#include <gmock/gmock.h>
#include <nlohmann/json.hpp>
#include <string>

namespace vorlen::test {
namespace {

using Kind = VorlenApiException::Kind;
using Json = nlohmann::ordered_json;

// Both texts are fixed, so comparing a failure with them also proves that nothing of the body got
// into it.
constexpr auto Malformed = "response: expected JSON, got malformed JSON";
constexpr auto TooDeep = "response: expected JSON nested at most 64 levels deep, got deeper nesting";

// Opens and closes depth arrays around nothing: nested(2) is [[]], which is two levels deep.
std::string nested(int depth)
{
    return std::string(std::size_t(depth), '[') + std::string(std::size_t(depth), ']');
}

// The bad-body failure of `call`, or an empty message when it did not fail that way.
std::string badBodyText(const std::function<void()>& call)
{
    // An exception of another type is not caught here and fails the test by itself; a call that
    // returns normally falls through to the failure below.
    try {
        call();
    } catch (const VorlenApiException& e) {
        EXPECT_EQ(e.kind(), Kind::badBody) << e.what();
        // A bad body carries no status, although the peer did answer with one.
        EXPECT_FALSE(e.statusCode());
        return e.what();
    }
    ADD_FAILURE() << "no failure";
    return {};
}

// Besides plain values it has escaped characters with a surrogate pair, a number among the
// keyPoints, a position given as a string and an unknown nested key. Both ways of reading must
// treat all of these alike.
const std::string RealisticBundle = R"({"meeting":{"id":"m1","displayName":"Weekly","start":1,"createdAt":1,
    "updatedAt":2,"status":"ready","categoryTopics":["Budget"]},
    "transcript":{"segments":[{"id":"s1","speakerId":"S1","speakerLabel":"Speaker 1","text":"Hej \u00e5 \ud83d\udc4d",
    "startMs":0,"endMs":900,"confidence":0.5},{"id":"s2","speakerId":"S2","speakerLabel":"Speaker 2","text":"Ja",
    "startMs":900,"endMs":1500}],"speakers":["S1","S2"],"language":"sv","durationMs":1500,"speakerNames":{"S1":"Ann"}},
    "summary":{"title":"Sync","keyPoints":[1,"two"],"followUps":[{"label":"L","description":"D"}]},
    "hasMicrophone":true,"chat":[{"id":"q","role":"user","content":"?","createdAt":3}],
    "cues":[{"id":"c1","positionMs":"1500","kind":"note","text":"Look"}],"translationLocales":["en"],
    "segmentTranslationsByLocale":{"s1":{"en":"Hi"}},"unknown":{"deep":[[1]]}})";

// The expected bundle comes from a parsed JSON tree and the others from the client's calls, so a
// difference between the two readers shows up as an inequality.
TEST_F(ApiTest, BundleOperationsReadTheSameBundleAsTheParsedRoute)
{
    const MeetingBundle expected = MeetingBundle::fromJson(Json::parse(RealisticBundle));
    // The default answer serves every path, so the three operations below all receive this same
    // bundle.
    m_peer.setDefault({200, RealisticBundle, {"application/json; charset=utf-8"}});
    EXPECT_EQ(runTask(m_client->getMeeting(QStringLiteral("m1"))), expected);
    EXPECT_EQ(
        runTask(m_client->renameSpeaker(QStringLiteral("m1"), QStringLiteral("Ann"), QStringLiteral("S1"))),
        expected);
    EXPECT_EQ(runTask(m_client->translateMeeting(QStringLiteral("m1"), QStringLiteral("en"))), expected);

    // The first entry is the bundle's own meeting, which lets the list reader be checked against
    // the meeting already read above.
    const std::string list =
        "[" + Json::parse(RealisticBundle).at("meeting").dump() + "," + samples::meeting + "]";
    m_peer.setDefault({200, list});
    const QList<Meeting> meetings = runTask(m_client->listMeetings());
    ASSERT_EQ(meetings.size(), 2);
    EXPECT_EQ(meetings[0], expected.meeting);
    EXPECT_EQ(meetings[1], Meeting::fromJson(Json::parse(samples::meeting)));
}

// One bad answer with the exact text expected from each reader; the two differ where the root's
// type matters, because one wants an object and the other an array.
struct BodyCase
{
    const char* name;
    std::string body;
    std::vector<std::string> contentTypes;
    std::string bundleText;
    std::string listText;
};

class ApiBodyTest : public ApiTest, public ::testing::WithParamInterface<BodyCase>
{};

// Bundles and lists read from their text fail with the texts their parsed reading gave.
TEST_P(ApiBodyTest, BundlesAndListsFailAsBadBodies)
{
    const BodyCase& c = GetParam();
    m_peer.setDefault({200, c.body, c.contentTypes});
    EXPECT_EQ(badBodyText([&] { runTask(m_client->getMeeting(QStringLiteral("m1"))); }), c.bundleText);
    EXPECT_EQ(
        badBodyText([&] { runTask(m_client->translateMeeting(QStringLiteral("m1"), QStringLiteral("sv"))); }),
        c.bundleText);
    EXPECT_EQ(badBodyText([&] { runTask(m_client->listMeetings()); }), c.listText);
}

// 1e400 is beyond the range of a double and so counts as malformed. In OneLevelTooDeep the object
// is level 1 and its 64 arrays reach level 65, one past the limit. An empty JSON body reads as
// null, and a text/html body reads as one string, so its text is never quoted. In WrongType the
// bundle reader gets as far as meeting.start, while the list reader already stops at the root.
INSTANTIATE_TEST_SUITE_P(
    Bodies, ApiBodyTest,
    ::testing::Values(
        BodyCase{"Malformed", "{", {"application/json"}, Malformed, Malformed},
        BodyCase{"TrailingGarbage",
                 std::string(samples::bundle) + " x",
                 {"application/json"},
                 Malformed,
                 Malformed},
        BodyCase{"NumberOverflow", R"({"x":1e400})", {"application/json"}, Malformed, Malformed},
        BodyCase{"NestedArrayBomb", nested(100000), {"application/json"}, TooDeep, TooDeep},
        BodyCase{
            "OneLevelTooDeep", R"({"meeting":)" + nested(64) + "}", {"application/json"}, TooDeep, TooDeep},
        BodyCase{"EmptyJsonBody",
                 "",
                 {"application/json"},
                 "expected an object, got null",
                 "expected an array, got null"},
        BodyCase{"NotJson",
                 "<html>token=s3cr3t</html>",
                 {"text/html"},
                 "expected an object, got a string",
                 "expected an array, got string"},
        BodyCase{"WrongType",
                 R"({"meeting":{"id":"m1","start":1.5,"createdAt":1,"updatedAt":1}})",
                 {"application/json"},
                 "meeting.start: expected an integer, got 1.5",
                 "expected an array, got object"},
        BodyCase{"ScalarRoot",
                 R"("s3cr3t")",
                 {"application/json"},
                 "expected an object, got a string",
                 "expected an array, got string"}),
    [](const auto& info) { return info.param.name; });

// The accepting side of the limit, for a bundle and for the user; one more array in either place
// would be refused.
TEST_F(ApiTest, NestingUpToTheLimitIsRead)
{
    // The bundle and the user are level 1, so 63 arrays under a key reach level 64.
    m_peer.setDefault(
        {200, R"({"meeting":{"id":"m1","start":1,"createdAt":1,"updatedAt":1},"x":)" + nested(63) + "}"});
    EXPECT_NO_THROW(runTask(m_client->getMeeting(QStringLiteral("m1"))));
    m_peer.setDefault({200, R"({"id":"u1","email":"e","name":"n","x":)" + nested(63) + "}"});
    EXPECT_NO_THROW(runTask(m_client->me()));
}

// Session restore reads /v1/auth/me: a deeply nested field fails it as a bad body, no crash.
TEST_F(ApiTest, DeeplyNestedFieldOfTheUserIsABadBody)
{
    // Far beyond the limit, so the depth has to be caught before anything recurses through the
    // whole value.
    m_peer.setDefault({200, R"({"id":"u1","email":"e","name":"n","parentUserId":)" + nested(100000) + "}"});
    EXPECT_EQ(badBodyText([&] { runTask(m_client->me()); }), TooDeep);
    // The object plus 64 arrays makes 65 levels, the smallest depth that fails.
    m_peer.setDefault({200, R"({"id":"u1","email":"e","name":"n","parentUserId":)" + nested(64) + "}"});
    EXPECT_EQ(badBodyText([&] { runTask(m_client->me()); }), TooDeep);
    m_peer.setDefault({200, R"({"id":"u1","email":"e","name":"n","x":1e400})"});
    EXPECT_EQ(badBodyText([&] { runTask(m_client->me()); }), Malformed);
}

// An error status outranks its unreadable body: the failure keeps 500 instead of turning into a
// bad body, and has no code because none could be read.
TEST_F(ApiTest, DeeplyNestedErrorBodyKeepsTheStatus)
{
    m_peer.setDefault({500, R"({"error":)" + nested(100000) + "}"});
    try {
        runTask(m_client->me());
        FAIL() << "no failure";
    } catch (const VorlenApiException& e) {
        EXPECT_EQ(e.statusCode(), 500);
        EXPECT_FALSE(e.code());
    }
}

// A sign-in answer that is not JSON (a proxy's page, say) must not show what it holds.
TEST_F(ApiTest, SignInAnswersThatAreNotJsonKeepTheirTextOut)
{
    const std::string page = "<html>Bearer s3cr3t-token</html>";
    m_peer.setDefault({200, page, {"text/html"}});
    // All three calls run while the list is built, before the first check, and each must fail as a
    // bad body.
    for (const std::string& text :
         {badBodyText([&] { runTask(m_client->login(QStringLiteral("a@b.se"), QStringLiteral("pw"))); }),
          badBodyText([&] { runTask(m_client->pollGoogleBrowserLogin(QStringLiteral("state"))); }),
          badBodyText([&] { runTask(m_client->me()); })}) {
        EXPECT_EQ(text, "expected an object, got a string");
        EXPECT_THAT(text, ::testing::Not(::testing::HasSubstr("s3cr3t")));
    }
    // A token where an object belongs is not shown either.
    m_peer.setDefault({200, R"({"token":"t","user":"s3cr3t-token"})"});
    // The message names the field and the type found there, not the value.
    EXPECT_EQ(badBodyText([&] { runTask(m_client->login(QStringLiteral("a@b.se"), QStringLiteral("pw"))); }),
              "user: expected an object, got a string");
}

} // namespace
} // namespace vorlen::test
