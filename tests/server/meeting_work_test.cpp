/*
 * Checks what can be done with a meeting once it is processed: reading its summary, asking
 * questions, translating, renaming speakers and mailing it. SetUp creates a meeting and completes
 * it through a test route, so no audio is needed. The tests then change it over the public API and
 * often read it again with bundle(), which shows whether a change was stored and not merely echoed
 * in the reply. Chat entries and usage counts build up within a test but not across tests, as each
 * has its own server and account.
 */
#include "dev_server.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <regex>

using nlohmann::json;
using vorlen::test::DevServer;

namespace {

// A processed meeting (fast-forwarded with the scripted sample conversation).
class MeetingWorkTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        token = server.signUp("work@example.test");
        meeting = server
                      .call("POST", "/v1/meetings", token,
                            json{{"displayName", "Budget"},
                                 {"folderId", nullptr},
                                 {"includeCamera", false},
                                 {"includeSystemAudio", false}})
                      .body["id"];
        // A fatal failure in SetUp makes the framework skip the test body, so the tests can rely
        // on a completed meeting.
        ASSERT_EQ(server.call("POST", "/__test/process/" + meeting + "/complete").status, 200);
    }
    json bundle(const std::string& query = "")
    {
        // The query is appended as it stands, so it must bring its own question mark, as in
        // "?locale=es".
        return server.call("GET", "/v1/meetings/" + meeting + query, token).body;
    }

    DevServer server;
    std::string token, meeting;
};

TEST_F(MeetingWorkTest, SummaryFindsActionsDecisionsAndDatedProposals)
{
    const json b = bundle();
    ASSERT_EQ(b["meeting"]["status"], "ready");
    const auto& summary = b["summary"];
    EXPECT_FALSE(summary["actionItems"].empty());
    EXPECT_FALSE(summary["decisions"].empty());
    EXPECT_FALSE(summary["topics"].empty());
    // The topics appear twice in the reply, and the two copies must agree.
    EXPECT_EQ(b["meeting"]["categoryTopics"], summary["topics"]);
    ASSERT_FALSE(summary["calendarEvents"].empty()); // "by Friday", "next week", "before Monday"
    for (const auto& e : summary["calendarEvents"]) {
        // regex_match must cover the whole string, so a date followed by a time of day fails.
        EXPECT_TRUE(std::regex_match(e["start"].get<std::string>(), std::regex(R"(\d{4}-\d{2}-\d{2})")));
        // Dates written as year, month and day with leading zeros sort as text in calendar order.
        // The end must be strictly later: "2030-01-04" to "2030-01-05" passes, equal dates do not.
        EXPECT_GT(e["end"].get<std::string>(), e["start"].get<std::string>());
    }
}

TEST_F(MeetingWorkTest, AskQuotesTheBestMatchingSegmentsAndKeepsTheConversation)
{
    const auto first = server.call("POST", "/v1/meetings/" + meeting + "/ask", token,
                                   json{{"question", "What about the budget spreadsheet?"}});
    ASSERT_EQ(first.status, 200);
    // A question adds two entries, the user's at index 0 and the answer at index 1.
    ASSERT_EQ(first.body["chat"].size(), 2u);
    EXPECT_EQ(first.body["chat"][0]["role"], "user");
    EXPECT_NE(first.body["chat"][1]["content"].get<std::string>().find("spreadsheet"), std::string::npos);
    // Nothing in the talk need match this question; it must still add its two entries and count as
    // a request.
    server.call("POST", "/v1/meetings/" + meeting + "/ask", token,
                json{{"question", "Anything about penguins?"}});
    // Read afresh from the server: two questions with two entries apiece make four.
    EXPECT_EQ(bundle()["chat"].size(), 4u);
    EXPECT_EQ(server.call("GET", "/v1/account/usage", token).body["aiRequestsUsed"], 2);
}

TEST_F(MeetingWorkTest, TranslationToSpanishAndRefusalOfMissingLanguages)
{
    // The language data is an optional system package, so a machine without it skips the test
    // instead of failing.
    if (!std::filesystem::exists("/usr/share/apertium/modes/eng-spa.mode"))
        GTEST_SKIP() << "apertium-en-es is not installed";
    const auto translated =
        server.call("POST", "/v1/meetings/" + meeting + "/translate", token, json{{"locale", "es"}});
    ASSERT_EQ(translated.status, 200) << translated.raw;
    EXPECT_EQ(translated.body["activeLocale"], "es");
    // The braces build the one-element array ["es"], not a plain string.
    EXPECT_EQ(translated.body["translationLocales"], json{"es"});
    const auto& original = translated.body["transcript"]["segments"];
    const auto& spanish = translated.body["translatedTranscript"]["segments"];
    // Fatal, because the checks that follow pair segments by index and read the first of both
    // lists.
    ASSERT_EQ(spanish.size(), original.size());
    EXPECT_EQ(spanish[0]["id"], original[0]["id"]);
    EXPECT_NE(spanish[0]["text"], original[0]["text"]);
    EXPECT_EQ(translated.body["translatedSummary"]["locale"], "es");
    EXPECT_FALSE(bundle().contains("translatedTranscript")); // only with ?locale=es
    EXPECT_TRUE(bundle("?locale=es").contains("translatedTranscript"));

    const auto segment = server.call("POST", "/v1/meetings/" + meeting + "/translate/segment", token,
                                     json{{"segmentId", "seg_2"}, {"locale", "es"}});
    ASSERT_EQ(segment.status, 200);
    EXPECT_EQ(segment.body["segmentId"], "seg_2");
    // A single translated segment is stored by segment id first and locale second, apart from the
    // full translation.
    EXPECT_EQ(bundle()["segmentTranslationsByLocale"]["seg_2"]["es"], segment.body["text"]);

    // Comparing the raw text before and after shows that a refused translation changes no part of
    // the meeting, not even its active locale.
    const std::string before = server.call("GET", "/v1/meetings/" + meeting, token).raw;
    const auto japanese =
        server.call("POST", "/v1/meetings/" + meeting + "/translate", token, json{{"locale", "ja"}});
    EXPECT_EQ(japanese.status, 422);
    EXPECT_EQ(japanese.body["code"], "LANGUAGE_NOT_AVAILABLE");
    EXPECT_EQ(server.call("GET", "/v1/meetings/" + meeting, token).raw, before);
}

// One target language and the HTTP status expected for it: 200 when it can be reached from
// English, 422 when not.
struct TranslationCase
{
    const char* locale;
    int status;
};

// Inherits the whole fixture, so SetUp runs for each language and no case sees a translation
// stored by another.
class TranslationPairTest : public MeetingWorkTest, public ::testing::WithParamInterface<TranslationCase>
{};

// Direct pairs, pairs through Spanish, and languages no installed pair reaches from English.
TEST_P(TranslationPairTest, TranslatesThroughTheDeclaredPairsOrRefusesClearly)
{
    const auto reply = server.call("POST", "/v1/meetings/" + meeting + "/translate", token,
                                   json{{"locale", GetParam().locale}});
    // Fatal, since the two branches below read fields that exist in only one kind of reply.
    ASSERT_EQ(reply.status, GetParam().status) << reply.raw;
    if (GetParam().status == 200) {
        const auto& original = reply.body["transcript"]["segments"];
        const auto& translated = reply.body["translatedTranscript"]["segments"];
        ASSERT_EQ(translated.size(), original.size());
        EXPECT_NE(translated[0]["text"], original[0]["text"]);
    } else {
        EXPECT_EQ(reply.body["code"], "LANGUAGE_NOT_AVAILABLE");
        // The message must name the requested locale, so that the user can tell which language was
        // refused.
        EXPECT_NE(reply.body["error"].get<std::string>().find(GetParam().locale), std::string::npos);
    }
}

// The locale doubles as the test name suffix, so it must be unique and hold only letters, digits
// or underscores; a code such as "pt-BR" would need converting.
INSTANTIATE_TEST_SUITE_P(Pairs, TranslationPairTest,
                         ::testing::Values(TranslationCase{"ca", 200}, TranslationCase{"fr", 200},
                                           TranslationCase{"pt", 200}, TranslationCase{"sv", 422},
                                           TranslationCase{"zh", 422}),
                         [](const auto& info) { return std::string(info.param.locale); });

TEST_F(MeetingWorkTest, RenamingASpeakerAndMailingTheMeeting)
{
    const auto renamed = server.call("PATCH", "/v1/meetings/" + meeting + "/speakers", token,
                                     json{{"speakerId", "speaker_2"}, {"displayName", "Dana"}});
    ASSERT_EQ(renamed.status, 200);
    EXPECT_EQ(renamed.body["transcript"]["speakerNames"]["speaker_2"], "Dana");
    // An id that is not in the transcript is refused and does not create a new speaker.
    EXPECT_EQ(server
                  .call("PATCH", "/v1/meetings/" + meeting + "/speakers", token,
                        json{{"speakerId", "speaker_9"}, {"displayName", "X"}})
                  .status,
              404);
    ASSERT_EQ(server.call("POST", "/v1/meetings/" + meeting + "/email", token).status, 200);
    const auto outbox = server.call("GET", "/__test/outbox").body;
    // The newest mail is last in the outbox, so earlier ones, if there are any, do not matter.
    EXPECT_EQ(outbox.back()["to"], "work@example.test");
    EXPECT_NE(outbox.back()["body"].get<std::string>().find("Actions:"), std::string::npos);
}

} // namespace
