/*
 * Checks how the user, team, usage and login records read loosely formed JSON: what is trimmed,
 * what falls back to a default and what stays absent. Three table-driven tests feed JSON fragments
 * to the readers and compare fields and derived answers, such as whether a user is a subaccount.
 * Single tests cover plan names, the session and the two answers of the browser login. The tables
 * keep values as JSON text that the test body parses, so one column can hold a string, a number, a
 * boolean or null.
 */
#include "qt_printers.h"
#include "vorlen_models/account_usage.h"
#include "vorlen_models/auth_session.h"
#include "vorlen_models/google_browser_login_poll.h"
#include "vorlen_models/google_browser_login_start.h"
#include "vorlen_models/team_member.h"
#include "vorlen_models/user.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace vorlen {
namespace {

using Json = nlohmann::ordered_json;

struct RoleCase
{
    const char* name;
    // JSON text, so a string carries its own quotes, while 3, true and null stand bare.
    const char* value;
    UserRole role;

    friend void PrintTo(const RoleCase& c, std::ostream* out) { *out << c.name; }
};

class RoleConversion : public testing::TestWithParam<RoleCase>
{};

// Checks the conversion on its own and again through TeamMember, so a reader that took the role by
// another path would be noticed. "  SubAccount " is trimmed to "SubAccount", then lower-cased to
// "subaccount", which matches.
TEST_P(RoleConversion, TrimsLowerCasesAndFallsBackToOwner)
{
    const RoleCase& c = GetParam();
    EXPECT_EQ(userRoleFromString(Json::parse(c.value)), c.role);

    Json member = Json::parse(R"({"id":"t1","email":"a@b.se","name":"A","createdAt":1})");
    member["role"] = Json::parse(c.value);
    EXPECT_EQ(TeamMember::fromJson(member).role, c.role);
}

// A text that matches no role and a value that is not a string both give owner without an error.
// "admin" is such an unknown text and is not taken for superadmin.
INSTANTIATE_TEST_SUITE_P(
    UserRole, RoleConversion,
    testing::Values(RoleCase{"Owner", R"("owner")", UserRole::owner},
                    RoleCase{"Subaccount", R"("subaccount")", UserRole::subaccount},
                    RoleCase{"MixedCasePadded", R"("  SubAccount ")", UserRole::subaccount},
                    RoleCase{"Superadmin", R"("SUPERADMIN")", UserRole::superadmin},
                    RoleCase{"Unknown", R"("admin")", UserRole::owner},
                    RoleCase{"Empty", R"("")", UserRole::owner},
                    RoleCase{"Blank", R"("   ")", UserRole::owner}, RoleCase{"Null", "null", UserRole::owner},
                    RoleCase{"Number", "3", UserRole::owner}, RoleCase{"Boolean", "true", UserRole::owner}),
    [](const testing::TestParamInfo<RoleCase>& info) { return std::string(info.param.name); });

struct AccountKindCase
{
    const char* name;
    // A JSON object merged over a basic user that has neither role nor parent, so a row lists just
    // the keys it is about.
    const char* members;
    UserRole role;
    // nullopt means that the record must hold no parent at all, which differs from holding an
    // empty text.
    std::optional<const char*> parentUserId;
    bool isSubaccount;

    friend void PrintTo(const AccountKindCase& c, std::ostream* out) { *out << c.name; }
};

class UserAccountKind : public testing::TestWithParam<AccountKindCase>
{};

// Either sign is enough: NumericParent keeps the role owner, yet its parent 42, read as "42",
// makes the user a subaccount.
TEST_P(UserAccountKind, SubaccountByRoleOrParent)
{
    const AccountKindCase& c = GetParam();
    Json json = Json::parse(R"({"id":"u1","email":"a@b.se","name":"Ann"})");
    json.update(Json::parse(c.members));
    const User user = User::fromJson(json);
    EXPECT_EQ(user.role, c.role);
    EXPECT_EQ(user.parentUserId,
              c.parentUserId ? std::optional(QString::fromUtf8(*c.parentUserId)) : std::nullopt);
    EXPECT_EQ(user.isSubaccount(), c.isSubaccount);
    // Expected to be the exact opposite of isSubaccount(), so a change to one rule has to be
    // matched in the other.
    EXPECT_EQ(user.canManageTeam(), !c.isSubaccount);
}

INSTANTIATE_TEST_SUITE_P(
    User, UserAccountKind,
    testing::Values(
        AccountKindCase{"OwnerWithBlankParent", R"({"role":"owner","parentUserId":"   "})", UserRole::owner,
                        std::nullopt, false},
        AccountKindCase{"SubaccountWithoutParent", R"({"role":"subaccount"})", UserRole::subaccount,
                        std::nullopt, true},
        AccountKindCase{"NumericParent", R"({"parentUserId":42})", UserRole::owner, "42", true},
        AccountKindCase{"PaddedParent", R"({"role":"owner","parentUserId":" p1 "})", UserRole::owner, "p1",
                        true},
        AccountKindCase{"NullParent", R"({"parentUserId":null})", UserRole::owner, std::nullopt, false},
        AccountKindCase{"UnknownRole", R"({"role":"boss"})", UserRole::owner, std::nullopt, false},
        AccountKindCase{"NoRole", "{}", UserRole::owner, std::nullopt, false}),
    [](const testing::TestParamInfo<AccountKindCase>& info) { return std::string(info.param.name); });

struct UsageCase
{
    const char* name;
    const char* value; // nullptr leaves the key out
    qint64 expected;

    friend void PrintTo(const UsageCase& c, std::ostream* out) { *out << c.name; }
};

class UsageInteger : public testing::TestWithParam<UsageCase>
{};

// The row's value goes under all six number keys, so a single row holds each field to the same
// rule.
TEST_P(UsageInteger, KeepsIntegersParsesTextsAndGivesZeroOtherwise)
{
    const UsageCase& c = GetParam();
    Json json = Json::object();
    // With nullptr the object stays empty, and the reader meets missing keys instead of null
    // values.
    if (c.value) {
        for (const char* key : {"recordingMinutesUsed", "aiRequestsUsed", "recordingMinutesLimit",
                                "aiRequestsLimit", "subaccountLimit", "subaccountCount"})
            json[key] = Json::parse(c.value);
    }
    const AccountUsage usage = AccountUsage::fromJson(json);
    for (const qint64 value : {usage.recordingMinutesUsed, usage.aiRequestsUsed, usage.recordingMinutesLimit,
                               usage.aiRequestsLimit, usage.subaccountLimit, usage.subaccountCount})
        EXPECT_EQ(value, c.expected);
}

// The number's type decides, not its value: 12.0 gives 0 just like 12.5, whereas a cue's
// positionMs of 1500.9 is cut to 1500. 18446744073709551615 fits an unsigned 64-bit integer but
// exceeds the qint64 maximum of 9223372036854775807; a plain cast would give -1, and the expected
// result is 0.
INSTANTIATE_TEST_SUITE_P(
    AccountUsage, UsageInteger,
    testing::Values(UsageCase{"Integer", "120", 120}, UsageCase{"Negative", "-4", -4},
                    UsageCase{"DigitText", R"("120")", 120}, UsageCase{"PaddedText", R"(" 15 ")", 15},
                    UsageCase{"Fraction", "12.5", 0}, UsageCase{"WholeFraction", "12.0", 0},
                    UsageCase{"FractionText", R"("12.5")", 0}, UsageCase{"WordText", R"("lots")", 0},
                    UsageCase{"Boolean", "true", 0}, UsageCase{"Null", "null", 0},
                    UsageCase{"BeyondSigned", "18446744073709551615", 0}, UsageCase{"Missing", nullptr, 0}),
    [](const testing::TestParamInfo<UsageCase>& info) { return std::string(info.param.name); });

TEST(AccountUsageRead, DisplayPlanNameIsTrimmedOrFree)
{
    EXPECT_EQ(AccountUsage::fromJson(Json::parse(R"({"planName":"   "})")).displayPlanName(),
              QStringLiteral("Free"));
    EXPECT_EQ(AccountUsage::fromJson(Json::parse(R"({"planName":null})")).displayPlanName(),
              QStringLiteral("Free"));
    // The slug is present too but does not stand in for the name; the result is " Pro " without
    // its spaces.
    EXPECT_EQ(
        AccountUsage::fromJson(Json::parse(R"({"planName":" Pro ","planSlug":"pro"})")).displayPlanName(),
        QStringLiteral("Pro"));
}

// The nested user is read in full: its role alone makes it a subaccount, since no parentUserId is
// given.
TEST(AuthSessionRead, ReadsTokenAndUser)
{
    const AuthSession session = AuthSession::fromJson(Json::parse(
        R"({"token":"tok-1","user":{"id":"u1","email":"a@b.se","name":"Ann","role":"subaccount"}})"));
    EXPECT_EQ(session.token, QStringLiteral("tok-1"));
    EXPECT_EQ(session.user.email, QStringLiteral("a@b.se"));
    EXPECT_TRUE(session.user.isSubaccount());
}

TEST(GoogleBrowserLoginRead, StartAndPollAnswers)
{
    const auto start = GoogleBrowserLoginStart::fromJson(
        Json::parse(R"({"url":"https://accounts.example/o?x=1","state":"st-9"})"));
    EXPECT_EQ(start.url, QStringLiteral("https://accounts.example/o?x=1"));
    EXPECT_EQ(start.state, QStringLiteral("st-9"));

    // An answer without keys and one whose keys are null must both equal a default poll, so
    // missing and null mean the same here.
    EXPECT_EQ(GoogleBrowserLoginPoll::fromJson(Json::parse("{}")), GoogleBrowserLoginPoll{});
    EXPECT_EQ(GoogleBrowserLoginPoll::fromJson(Json::parse(R"({"ready":null,"token":null,"user":null})")),
              GoogleBrowserLoginPoll{});

    // ready and token may come without a user; the reader then leaves user unset instead of
    // failing.
    const auto withoutUser = GoogleBrowserLoginPoll::fromJson(Json::parse(R"({"ready":true,"token":"t"})"));
    EXPECT_TRUE(withoutUser.ready);
    EXPECT_EQ(withoutUser.token, QStringLiteral("t"));
    EXPECT_FALSE(withoutUser.user);

    const auto complete = GoogleBrowserLoginPoll::fromJson(
        Json::parse(R"({"ready":true,"token":"t","user":{"id":"u1","email":"a@b.se","name":"Ann"}})"));
    // ASSERT and not EXPECT, because the next line dereferences the optional.
    ASSERT_TRUE(complete.user);
    EXPECT_EQ(complete.user->id, QStringLiteral("u1"));
}

} // namespace
} // namespace vorlen
