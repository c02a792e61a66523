/*
 * Holds the readers of JSON text, fromJsonBytes and listFromJsonBytes, to the behaviour of parsing
 * with nlohmann and then calling fromJson. Well-formed bundles must read equal on both routes,
 * broken or too deeply nested text must throw JsonSyntaxError, and well-formed text of the wrong
 * shape must throw JsonTypeError. The tables build most of their texts with bundleWith, which puts
 * a valid meeting before the members under test, and with nested, which probes the depth limit of
 * 64. The last tests cover scalar roots and lists of meetings.
 */
#include "qt_printers.h"
#include "vorlen_models/json_syntax_error.h"
#include "vorlen_models/json_type_error.h"
#include "vorlen_models/meeting.h"
#include "vorlen_models/meeting_bundle.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>

namespace vorlen {
namespace {

using Json = nlohmann::ordered_json;

// The view borrows the string's bytes, so the string must outlive the read. A temporary is fine
// inside one full expression, as in the empty list check, but the view must not be stored past it.
QByteArrayView view(const std::string& text)
{
    return QByteArrayView(text.data(), qsizetype(text.size()));
}

// The enclosing braces are left out so that a caller can append more members, such as a title or
// status, before closing the object.
constexpr auto MeetingMembers = R"("id":"m1","start":1,"createdAt":2,"updatedAt":3)";

// The members are pasted in as raw text and not parsed here. That lets a row hold duplicate keys,
// odd number spellings or broken JSON, none of which would survive being built as a Json value.
std::string bundleWith(const std::string& members)
{
    return std::string(R"({"meeting":{)") + MeetingMembers + "}," + members + "}";
}

// Wraps inner in depth arrays, so nested(2) gives [[1]]. Enclosing objects count towards the limit
// as well: with the bundle at level 1 and summary at level 2, nested(62) under keyPoints ends at
// level 64 and is read, while nested(63) ends at 65 and is refused.
std::string nested(int depth, const std::string& inner = "1")
{
    return std::string(std::size_t(depth), '[') + inner + std::string(std::size_t(depth), ']');
}

// ---- Texts that both routes read, into equal bundles ----

struct SameReadCase
{
    const char* name;
    std::string json;

    friend void PrintTo(const SameReadCase& c, std::ostream* out) { *out << c.name; }
};

class SameBundleOnBothRoutes : public testing::TestWithParam<SameReadCase>
{};

TEST_P(SameBundleOnBothRoutes, ReadsEqualRecords)
{
    const std::string& json = GetParam().json;
    std::string parsed = json;
    // Searching backwards from position 0 can match at the start alone, so this is a prefix test.
    // The mark is removed just for the nlohmann route; the text reader gets the original bytes and
    // has to skip the mark itself.
    if (parsed.rfind("\xEF\xBB\xBF", 0) == 0)
        parsed.erase(0, 3);
    // The expected record is computed, not written out in the table. A passing row therefore
    // proves that the two routes agree, not that a field has a particular value; a change made to
    // both routes alike would go unnoticed here.
    const MeetingBundle expected = MeetingBundle::fromJson(Json::parse(parsed));
    const MeetingBundle streamed = MeetingBundle::fromJsonBytes(view(json));
    EXPECT_EQ(streamed, expected);
    // Equal records also write equal text: catches fields that compare loosely.
    EXPECT_EQ(streamed.toJson().dump(), expected.toJson().dump());
}

const std::string Segment =
    R"({"id":"s1","speakerId":"S1","speakerLabel":"A","text":"t","startMs":0,"endMs":5})";

INSTANTIATE_TEST_SUITE_P(
    Texts, SameBundleOnBothRoutes,
    testing::Values(
        SameReadCase{"UnicodeEscapesAndSurrogatePairs",
                     bundleWith(R"("transcript":{"segments":[{"id":"s\u0031","sp\u0065akerId":"S1",
                        "speakerLabel":"\u00c5sa \ud83d\udc4d","text":"\"q\" \\ \/ \b\f\n\r\t \u0000 \u20ac",
                        "startMs":0,"endMs":5}],"speakers":["S1"],"language":"sv","durationMs":5,
                        "speakerNames":{"S\u0031":"\u00c5sa"}})")},
        SameReadCase{"RawUtf8", bundleWith(R"("activeLocale":"sv","chat":[{"id":"q","role":"user",
                        "content":"Återkoppling på fredag 👍","createdAt":1}])")},
        SameReadCase{"NumbersOfEveryShape", bundleWith(R"("transcript":{"segments":[
                        {"id":"a","speakerId":"S","speakerLabel":"A","text":"t","startMs":-0,"endMs":9223372036854775807,"confidence":-0},
                        {"id":"b","speakerId":"S","speakerLabel":"A","text":"t","startMs":-9223372036854775808,"endMs":0,"confidence":1e3},
                        {"id":"c","speakerId":"S","speakerLabel":"A","text":"t","startMs":0,"endMs":0,"confidence":18446744073709551615},
                        {"id":"d","speakerId":"S","speakerLabel":"A","text":"t","startMs":0,"endMs":0,"confidence":1e-400},
                        {"id":"e","speakerId":"S","speakerLabel":"A","text":"t","startMs":0,"endMs":0,"confidence":-1.5E+2}],
                        "speakers":[],"language":"sv","durationMs":0},
                        "cues":[{"id":"c1","positionMs":-2.9,"createdAt":"  +42 "},{"id":"c2","positionMs":1e30},
                        {"id":"c3","positionMs":18446744073709551615,"createdAt":null},{"id":"c4","positionMs":true}])")},
        SameReadCase{
            "DuplicateKeysKeepFirstPlaceAndLastValue",
            bundleWith(
                R"("hasWebcam":"x","hasWebcam":true,"translationLocales":[1],"translationLocales":["sv"],
                        "transcript":{"segments":[],"speakers":[],"language":"sv","durationMs":0,
                        "speakerNames":{"S1":1,"S2":"Bo","S1":"Ann"}},
                        "segmentTranslationsByLocale":{"s1":5,"s2":{"sv":"a"},"s1":{"de":1,"sv":"b","de":"c"},"s2":[]},
                        "summary":{"keyPoints":[{"b":1,"a":2,"b":3}]},
                        "cues":"none","cues":[{"id":"c1"}])")},
        SameReadCase{"UnknownKeysAtEveryLevel",
                     bundleWith(R"("extra":{"a":[1,{"b":[true,null,"x\u00e9",-1.5e-3]}],"c":{}},
                        "transcript":{"segments":[{"id":"s1","speakerId":"S1","speakerLabel":"A","text":"t",
                        "startMs":0,"endMs":5,"words":[{"w":"t","p":0.5}]}],"speakers":[],"language":"sv",
                        "durationMs":5,"more":[[[]]]},"summary":{"unknown":null})")},
        SameReadCase{
            "LenientTextsOfEveryKind",
            bundleWith(R"("summary":{"title":"T","keyPoints":[{"a":[1,2.5,"x\n"],"b":{}},[],-0.0,1e3,12.5,
                        1E+2,true,false,null,"t",18446744073709551615,-7],"actionItems":"x","decisions":{"a":1},
                        "calendarEvents":[{"title":"t","start":"s","end":"e","attendees":[1,{"x":"y"},null]}]},
                        "segmentTranslationsByLocale":{"s1":{"a":1.5,"b":null,"c":[1,"x"],"d":{"k":true},"e":-0}})")},
        SameReadCase{"NullsAndEmptyContainers",
                     bundleWith(R"("transcript":null,"summary":null,"translatedTranscript":null,
                        "translatedSummary":null,"hasMicrophone":null,"chat":null,"cues":[],"translationLocales":null,
                        "activeLocale":null,"segmentTranslationsByLocale":[])")},
        SameReadCase{
            "WhitespaceAndByteOrderMark",
            "\xEF\xBB\xBF \n\t{ \"meeting\" :\r\n { \"id\" : \"m1\" , \"start\" : 1 , \"createdAt\" : 2 ,"
            " \"updatedAt\" : 3 } , \"cues\" : [ { \"id\" : \"c\" } ] } \n"},
        SameReadCase{
            "NestingAtTheLimit",
            // The bundle is level 1; 63 arrays under an unknown key reach level 64.
            bundleWith(R"("extra":)" + nested(63) + R"(,"summary":{"keyPoints":)" + nested(62) + "}")},
        SameReadCase{"ManySegments",
                     [] {
                         // Joins 500 copies of Segment, with a comma before all but the first. The
                         // same list goes into transcript and translatedTranscript, so a single
                         // read passes through 1000 segments.
                         std::string segments;
                         for (int i = 0; i < 500; ++i)
                             segments += (i ? "," : "") + Segment;
                         return bundleWith(R"("transcript":{"segments":[)" + segments +
                                           R"(],"speakers":["S1"],"language":"sv","durationMs":5},
                                           "translatedTranscript":{"locale":"en","segments":[)" +
                                           segments + R"(],"sourceLanguage":"sv"})");
                     }()}),
    [](const testing::TestParamInfo<SameReadCase>& info) { return std::string(info.param.name); });

// ---- Texts that are not one well-formed JSON value ----

struct MalformedCase
{
    const char* name;
    std::string json;
    // Defaults to malformed, so that just the depth rows have to state a reason.
    JsonSyntaxError::Reason reason = JsonSyntaxError::Reason::malformed;

    friend void PrintTo(const MalformedCase& c, std::ostream* out) { *out << c.name; }
};

class MalformedText : public testing::TestWithParam<MalformedCase>
{};

// Every text goes through both the bundle reader and the list reader. Most roots are objects,
// which the list reader would refuse as the wrong type if the text were well formed, so the second
// half also proves that a syntax fault takes precedence over a type fault at the root.
TEST_P(MalformedText, FailsAsSyntaxNotAsType)
{
    const MalformedCase& c = GetParam();
    // The tooDeep rows are well-formed JSON that nlohmann accepts, so the demand that it throws
    // applies to the malformed rows alone.
    if (c.reason == JsonSyntaxError::Reason::malformed) {
        // nlohmann refuses a number overflow with out_of_range, the rest with parse_error.
        EXPECT_THROW(Json::parse(c.json), Json::exception) << "the nlohmann route must refuse it too";
    }
    // FAIL returns from the test body, so the list reader is not tried once the bundle read has
    // wrongly succeeded. An exception that is not a JsonSyntaxError passes this handler and is
    // reported by gtest as a failure.
    try {
        MeetingBundle::fromJsonBytes(view(c.json));
        FAIL() << "read succeeded";
    } catch (const JsonSyntaxError& error) {
        EXPECT_EQ(error.reason(), c.reason);
    }
    try {
        Meeting::listFromJsonBytes(view(c.json));
        FAIL() << "list read succeeded";
    } catch (const JsonSyntaxError& error) {
        EXPECT_EQ(error.reason(), c.reason);
    }
}

// Many rows put the fault under x, a key the bundle does not use, because skipped values must be
// checked as strictly as those that are read. 1e400 is refused since it exceeds the largest
// double, about 1.8e308, whereas the tiny 1e-400 is accepted in the table above. The control
// character and UTF-8 rows use ordinary literals so that the real bytes reach the reader: 0xC3
// opens a two-byte sequence, and 0x28 cannot continue it.
INSTANTIATE_TEST_SUITE_P(
    Texts, MalformedText,
    testing::Values(MalformedCase{"Empty", ""}, MalformedCase{"OnlySpace", " \n "},
                    MalformedCase{"OnlyByteOrderMark", "\xEF\xBB\xBF"},
                    MalformedCase{"TrailingGarbage", bundleWith("") + " x"},
                    MalformedCase{"SecondDocument", bundleWith("") + "{}"},
                    // A type fault earlier in the text does not hide the syntax fault after it.
                    MalformedCase{"TypeFaultThenTrailingGarbage", R"({"meeting":5} ])"},
                    MalformedCase{"Unclosed", R"({"meeting":{"id":"m1")"},
                    MalformedCase{"LoneHighSurrogateInUnknownKey", bundleWith(R"("x":"\ud800")")},
                    MalformedCase{"LoneLowSurrogate", bundleWith(R"("activeLocale":"\udc00")")},
                    MalformedCase{"BadEscapeInUnknownKey", bundleWith(R"("x":{"y":"\q"})")},
                    MalformedCase{"BadEscapeInKey", bundleWith(R"("\x":1)")},
                    MalformedCase{"LeadingZero", bundleWith(R"("x":[01])")},
                    MalformedCase{"BareMinus", bundleWith(R"("x":-)")},
                    MalformedCase{"FractionWithoutDigits", bundleWith(R"("hasWebcam":1.)")},
                    MalformedCase{"NumberOverflow", bundleWith(R"("x":1e400)")},
                    MalformedCase{"MisspeltLiteral", bundleWith(R"("x":truex)")},
                    MalformedCase{"ShortNull", bundleWith(R"("activeLocale":nul)")},
                    MalformedCase{"MissingComma", bundleWith(R"("x":[1 2])")},
                    MalformedCase{"MissingColon", bundleWith(R"("x" 1)")},
                    MalformedCase{"TrailingComma", bundleWith(R"("cues":[{"id":"c"},])")},
                    MalformedCase{"RawControlCharacter", bundleWith("\"activeLocale\":\"a\x01z\"")},
                    MalformedCase{"RawNewlineInString", bundleWith("\"x\":\"a\nz\"")},
                    MalformedCase{"InvalidUtf8", bundleWith("\"activeLocale\":\"\xC3\x28\"")},
                    MalformedCase{"GarbageAfterScalarRoot", R"("abc" x)"},
                    MalformedCase{"SingleQuotes", R"({'meeting':{}})"},
                    MalformedCase{"TooDeepUnderUnknownKey", bundleWith(R"("extra":)" + nested(64)),
                                  JsonSyntaxError::Reason::tooDeep},
                    MalformedCase{"TooDeepInTextList",
                                  bundleWith(R"("summary":{"keyPoints":)" + nested(63) + "}"),
                                  JsonSyntaxError::Reason::tooDeep},
                    MalformedCase{"NestedArrayBomb", nested(100000), JsonSyntaxError::Reason::tooDeep},
                    MalformedCase{"NestedObjectBomb",
                                  [] {
                                      // Opens 100000 objects, each as the value of the key a in
                                      // the one around it, then closes them all. The text is
                                      // balanced, so depth is the one thing wrong with it.
                                      std::string bomb;
                                      for (int i = 0; i < 100000; ++i)
                                          bomb += R"({"a":)";
                                      return bomb + "1" + std::string(100000, '}');
                                  }(),
                                  JsonSyntaxError::Reason::tooDeep}),
    [](const testing::TestParamInfo<MalformedCase>& info) { return std::string(info.param.name); });

// ---- Scalar roots read exactly as fromJson reads them ----

TEST(JsonTextRead, ScalarRootFailsLikeTheParsedValue)
{
    for (const std::string json : {"\"s3cr3t\"", "5", "null", "true", "-0.0"}) {
        // Starts empty, so if fromJson did not throw, the comparison below would fail against any
        // message that has text.
        std::string viaParsed;
        try {
            MeetingBundle::fromJson(Json::parse(json));
        } catch (const JsonTypeError& error) {
            viaParsed = error.what();
        }
        try {
            MeetingBundle::fromJsonBytes(view(json));
            // ADD_FAILURE records the failure without leaving the loop, so the remaining roots are
            // still tried.
            ADD_FAILURE() << json << " read";
        } catch (const JsonTypeError& error) {
            EXPECT_EQ(std::string(error.what()), viaParsed) << json;
            // The content of a string root must stay out of the error message, since it may be
            // private text from the user's data.
            EXPECT_EQ(std::string(error.what()).find("s3cr3t"), std::string::npos);
        }
    }
}

// ---- Meeting lists ----

TEST(MeetingListRead, ReadsEveryMeetingInOrder)
{
    const std::string json = std::string("[{") + MeetingMembers + R"(,"title":"A"},{"id":"m2","start":4,)" +
                             R"("createdAt":5,"updatedAt":6,"status":"processing"}])";
    const QList<Meeting> meetings = Meeting::listFromJsonBytes(view(json));
    // Stops the test here on a wrong count, because the lines below index both elements.
    ASSERT_EQ(meetings.size(), 2);
    EXPECT_EQ(meetings[0], Meeting::fromJson(Json::parse(json)[0]));
    EXPECT_EQ(meetings[1].id, QStringLiteral("m2"));
    EXPECT_EQ(meetings[1].status, MeetingStatus::processing);
    // An empty array is a valid list and gives no meetings, in contrast to a null root, which is
    // an error.
    EXPECT_TRUE(Meeting::listFromJsonBytes(view(std::string("[]"))).isEmpty());
}

struct ListFailureCase
{
    const char* name;
    std::string json;
    // Compared as the whole message, so a change in wording or in the path format breaks the row.
    const char* message;

    friend void PrintTo(const ListFailureCase& c, std::ostream* out) { *out << c.name; }
};

class MeetingListFailure : public testing::TestWithParam<ListFailureCase>
{};

TEST_P(MeetingListFailure, NamesTheElementOrTheRoot)
{
    const ListFailureCase& c = GetParam();
    try {
        Meeting::listFromJsonBytes(view(c.json));
        FAIL() << "read succeeded";
    } catch (const JsonTypeError& error) {
        EXPECT_EQ(std::string(error.what()), c.message);
    }
}

// Paths count from zero, so [1] is the second element. In the last row the second meeting lacks
// start and the third has a number as its id; the error names [1].start, which shows that the
// earliest faulty element is reported. A string root is described by its type alone, while the
// number 7 is quoted by value.
INSTANTIATE_TEST_SUITE_P(
    Lists, MeetingListFailure,
    testing::Values(ListFailureCase{"RootObject", R"({"meetings":[]})", "expected an array, got object"},
                    ListFailureCase{"RootString", R"("s3cr3t")", "expected an array, got string"},
                    ListFailureCase{"RootNull", "null", "expected an array, got null"},
                    ListFailureCase{"ElementNotObject", std::string("[{") + MeetingMembers + "},7]",
                                    "[1]: expected an object, got 7"},
                    ListFailureCase{"FirstFaultyElement",
                                    std::string("[{") + MeetingMembers + R"(},{"id":"m2"},{"id":3}])",
                                    "[1].start: missing required key, expected an integer"}),
    [](const testing::TestParamInfo<ListFailureCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace vorlen
