// What a person types becomes a query of quoted terms only.

#include "index_test_bundles.h"
#include "qt_printers.h"
#include "vorlen_client/services/local_store/match_expression.h"
#include "vorlen_client/services/local_store/transcript_index.h"

#include <gtest/gtest.h>

namespace vorlen::test {
namespace {

// One typed text and the exact expression it must become, both in UTF-8.
struct MatchCase
{
    const char* typed;
    const char* expected;
};

// GoogleTest finds this through the argument's namespace and prints the typed text for a failing
// case, where it would otherwise print the bytes of the struct.
void PrintTo(const MatchCase& entry, std::ostream* out)
{
    *out << entry.typed;
}

class MatchExpressionTest : public ::testing::TestWithParam<MatchCase>
{};

TEST_P(MatchExpressionTest, EveryTermIsQuoted)
{
    EXPECT_EQ(ftsMatchExpression(QString::fromUtf8(GetParam().typed)),
              QString::fromUtf8(GetParam().expected));
}

// Spaces separate terms and a quoted stretch stays one term. A star straight after a term moves
// outside its quotes, and repeated stars become one. A quote inside a word ends that word and
// opens a new phrase: bud"get) gives "bud" and then, unclosed to the end, "get)". Terms with no
// letter or digit, such as a lone star or an empty pair of quotes, vanish, so the result may be
// empty. Cases whose text holds a bracket followed by a quote need the x delimiter, or the raw
// string would end there.
INSTANTIATE_TEST_SUITE_P(
    Typed, MatchExpressionTest,
    ::testing::Values(MatchCase{"", ""}, MatchCase{"   ", ""}, MatchCase{"budget", R"("budget")"},
                      MatchCase{"  budget   review ", R"("budget" "review")"},
                      MatchCase{R"("upload queue")", R"("upload queue")"},
                      MatchCase{R"(release "upload queue" first)", R"("release" "upload queue" "first")"},
                      MatchCase{"plan*", R"("plan"*)"}, MatchCase{"plan**", R"("plan"*)"},
                      MatchCase{R"("next rel"*)", R"("next rel"*)"},
                      // An unclosed quote runs to the end.
                      MatchCase{R"("upload queue)", R"("upload queue")"},
                      // Query syntax is only ever text.
                      MatchCase{"budget OR review", R"("budget" "OR" "review")"},
                      MatchCase{"NOT budget", R"("NOT" "budget")"}, MatchCase{"-budget", R"("-budget")"},
                      MatchCase{"text:budget", R"("text:budget")"}, MatchCase{"^budget", R"("^budget")"},
                      MatchCase{"NEAR(a b)", R"x("NEAR(a" "b)")x"}, MatchCase{"(budget)", R"x("(budget)")x"},
                      MatchCase{R"(bud"get)", R"("bud" "get")"},
                      MatchCase{R"(say "" nothing)", R"("say" "nothing")"},
                      // Nothing searchable in a term: it is left out.
                      MatchCase{"* - : ( ) ^", ""}, MatchCase{R"(budget *)", R"("budget")"},
                      MatchCase{"Björn’s café", "\"Björn’s\" \"café\""}));

// Whatever is typed, the index answers (maybe with nothing) and never fails.
TEST(MatchExpressionIndexTest, TypedSyntaxNeverBreaksTheQuery)
{
    // Declared before the index, so the index closes its file before the folder is deleted.
    TempFolder folder;
    TranscriptIndex index(folder.file(QStringLiteral("index.db")));
    index.indexBundle(bundleWithLines(QStringLiteral("m1"), QStringLiteral("Plan"),
                                      {QStringLiteral("a: we plan the budget OR the review")}));
    // Unbalanced quotes, operators lacking an operand, column filters and control characters. Many
    // of these would be syntax errors in SQLite's full-text query language if they were passed on
    // as typed.
    const char* typed[] = {"\"",
                           "\"\"\"",
                           "*",
                           "budget\"*",
                           "NEAR(budget review, 2)",
                           "budget:*",
                           "{text}: budget",
                           "a AND",
                           "OR",
                           "( budget",
                           "budget )",
                           "+budget",
                           "\"\\\"",
                           "budget' OR 1=1 --",
                           "NOT",
                           "^",
                           "col:",
                           "'",
                           "%",
                           "\x01\x02"};
    for (const char* text : typed) {
        // The result is ignored here, as an empty answer is as good as a hit. Only an exception
        // fails the check, and the typed text is printed with it.
        EXPECT_NO_THROW(index.search(QString::fromUtf8(text))) << text;
    }
    // Operators typed are words to find, not operators: "OR" is in the text, so this finds it.
    EXPECT_EQ(index.search(QStringLiteral("budget OR review")).size(), 1);
    // As an operator, OR would let "budget" alone match. As a word it's one of three that must all
    // be in the line, and "missing" isn't.
    EXPECT_TRUE(index.search(QStringLiteral("budget OR missing")).isEmpty());
    // The line has no word "not", so requiring it as a word finds nothing.
    EXPECT_TRUE(index.search(QStringLiteral("NOT budget")).isEmpty());
}

} // namespace
} // namespace vorlen::test
