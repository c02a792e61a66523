/*
 * Checks the pure rule that turns a user's validity, an HTTP status and a stored token into a
 * restore decision. Each table row becomes one named test that compares the result with the
 * expected outcome, without server or keyring.
 */
#include "vorlen_client/services/session/session_restore_decision.h"

#include <gtest/gtest.h>

namespace vorlen {
namespace {

// An empty status means that no answer came. The second value of expected tells whether the stored
// session is to be cleared.
struct DecisionCase
{
    const char* name;
    bool userValid;
    std::optional<int> status;
    QString token;
    SessionRestoreDecision expected;
};

// GoogleTest finds this by argument lookup and prints the row's name in failures.
void PrintTo(const DecisionCase& c, std::ostream* os)
{
    *os << c.name;
}

class SessionRestoreDecisionTest : public ::testing::TestWithParam<DecisionCase>
{};

TEST_P(SessionRestoreDecisionTest, FirstMatchingRowWins)
{
    const DecisionCase& c = GetParam();
    EXPECT_EQ(decideSessionRestore(c.userValid, c.status, c.token), c.expected);
}

using Outcome = SessionRestoreOutcome;

// Several rows set inputs that disagree, to fix the order of the rules: a blank token wins over a
// valid user, and 403 clears the session even with one. Status 204 signs nobody in but keeps the
// store.
INSTANTIATE_TEST_SUITE_P(
    Rows, SessionRestoreDecisionTest,
    ::testing::Values(DecisionCase{"EmptyToken", true, 200, "", {Outcome::anonymous, true}},
                      DecisionCase{"BlankTokenBeatsValidUser", true, 200, " \t ", {Outcome::anonymous, true}},
                      DecisionCase{"ValidUser", true, 200, "t", {Outcome::authenticated, false}},
                      DecisionCase{"Unauthorized", false, 401, "t", {Outcome::anonymous, true}},
                      DecisionCase{"Forbidden", true, 403, "t", {Outcome::anonymous, true}},
                      DecisionCase{"InvalidUser", false, 200, "t", {Outcome::anonymous, true}},
                      DecisionCase{"ServerError", false, 500, "t", {Outcome::anonymous, false}},
                      DecisionCase{"NoAnswer", false, std::nullopt, "t", {Outcome::anonymous, false}},
                      DecisionCase{"OtherSuccessStatus", true, 204, "t", {Outcome::anonymous, false}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace vorlen
