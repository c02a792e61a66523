/*
 * Checks which account may see or change what, and how many members a team may have. Requests go
 * over HTTP to a DevServer started by each test, and the token passed with a call decides who is
 * asking. Between unrelated accounts a refusal is a 404, as if the id did not exist; inside a
 * team, where the owner can already see the meeting, it is a 403. After the refusals the tests
 * read the data back, since a status alone would not show that nothing changed.
 */
#include "dev_server.h"

#include <gtest/gtest.h>

using nlohmann::json;
using vorlen::test::DevServer;

namespace {

// The null folderId keeps the meeting outside any folder, so only the name differs between the
// meetings made here.
json newMeeting(const std::string& name)
{
    return json{{"displayName", name},
                {"folderId", nullptr},
                {"includeCamera", false},
                {"includeSystemAudio", false}};
}

// Takes a snapshot as one account, tries the listed routes with its ids as another, and then
// compares. A 403 would already admit that the id exists, hence 404 throughout.
TEST(IsolationTest, AnotherAccountsIdsLookUnknownAndChangeNothing)
{
    DevServer server;
    const std::string alice = server.signUp("alice@example.test");
    const std::string mallory = server.signUp("mallory@example.test");
    const std::string meeting = server.call("POST", "/v1/meetings", alice, newMeeting("Private")).body["id"];
    const std::string folder =
        server.call("POST", "/v1/folders", alice, json{{"name", "Mine"}, {"parentId", nullptr}}).body["id"];
    // Kept as raw text so that a change to any field in the reply, not just the name, breaks the
    // comparison.
    const std::string before = server.call("GET", "/v1/meetings/" + meeting, alice).raw;

    // Method, path and body of each attempt; nullptr stands for a request without a body.
    const std::vector<std::tuple<std::string, std::string, json>> attempts = {
        {"GET", "/v1/meetings/" + meeting, nullptr},
        {"PATCH", "/v1/meetings/" + meeting, json{{"displayName", "Owned"}}},
        {"DELETE", "/v1/meetings/" + meeting, nullptr},
        {"DELETE", "/v1/meetings/" + meeting + "?permanent=true", nullptr},
        {"POST", "/v1/meetings/" + meeting + "/restore", nullptr},
        {"POST", "/v1/meetings/" + meeting + "/cues", json{{"positionMs", 1}, {"kind", "mark"}}},
        {"GET", "/v1/meetings/" + meeting + "/cues", nullptr},
        {"GET", "/v1/meetings/" + meeting + "/media/microphone", nullptr},
        {"POST", "/v1/meetings/" + meeting + "/email", nullptr},
        {"PATCH", "/v1/folders/" + folder, json{{"name", "Taken"}}},
        {"DELETE", "/v1/folders/" + folder, nullptr},
        {"POST", "/v1/folders", json{{"name", "Sub"}, {"parentId", folder}}},
    };
    for (const auto& [method, path, body] : attempts) {
        // A null body has to become an empty string, because dump() would send the text "null"
        // instead.
        const auto reply = server.call(method, path, mallory, body.is_null() ? std::string() : body.dump());
        EXPECT_EQ(reply.status, 404) << method << " " << path;
        EXPECT_TRUE(reply.body.contains("error")) << method << " " << path;
    }
    // Moving one's own meeting into someone else's folder is refused as well.
    const std::string own = server.call("POST", "/v1/meetings", mallory, newMeeting("Mine")).body["id"];
    // The meeting belongs to the caller, so the 404 can only be about the folder.
    EXPECT_EQ(server.call("PATCH", "/v1/meetings/" + own, mallory, json{{"folderId", folder}}).status, 404);

    EXPECT_EQ(server.call("GET", "/v1/meetings/" + meeting, alice).raw, before);
    // Still one folder: it was not deleted, and no subfolder was added for this account.
    EXPECT_EQ(server.call("GET", "/v1/folders", alice).body.size(), 1u);
    EXPECT_EQ(server.call("GET", "/v1/meetings?sort=date", mallory).body.size(), 1u);
}

// Visibility runs one way. The owner's list includes the members' meetings, while a member's list
// holds only their own.
TEST(IsolationTest, OwnerSeesTeamMeetingsButMembersSeeOnlyTheirOwn)
{
    DevServer server;
    const std::string owner = server.signUp("owner@example.test");
    const auto created =
        server.call("POST", "/v1/team/members", owner,
                    json{{"email", "member@example.test"}, {"password", "member-pass"}, {"name", "Mia"}});
    ASSERT_EQ(created.status, 201) << created.raw;
    EXPECT_EQ(created.body["role"], "subaccount");
    const auto login = server.call("POST", "/v1/auth/login", "",
                                   json{{"email", "member@example.test"}, {"password", "member-pass"}});
    ASSERT_EQ(login.status, 200);
    const std::string member = login.body["token"];
    EXPECT_EQ(login.body["user"]["parentUserId"], server.call("GET", "/v1/auth/me", owner).body["id"]);

    const std::string memberMeeting =
        server.call("POST", "/v1/meetings", member, newMeeting("Member call")).body["id"];
    server.call("POST", "/v1/meetings", owner, newMeeting("Owner call"));

    // Sorting by name puts "Member call" before "Owner call", which fixes the positions used
    // below.
    const auto ownerList = server.call("GET", "/v1/meetings?sort=name", owner).body;
    ASSERT_EQ(ownerList.size(), 2u);
    EXPECT_EQ(ownerList[0]["id"], memberMeeting);
    EXPECT_EQ(ownerList[0]["ownerUserId"], created.body["id"]);
    EXPECT_EQ(ownerList[0]["ownerName"], "Mia");
    // The owner fields mark meetings that belong to someone else, so the caller's own meeting goes
    // without them.
    EXPECT_FALSE(ownerList[1].contains("ownerUserId"));
    EXPECT_EQ(server.call("GET", "/v1/meetings?sort=name", member).body.size(), 1u);

    // The owner may look at a member's meeting but not rename or trash it; the member may not manage
    // a team.
    EXPECT_EQ(server.call("GET", "/v1/meetings/" + memberMeeting, owner).status, 200);
    EXPECT_EQ(
        server.call("PATCH", "/v1/meetings/" + memberMeeting, owner, json{{"displayName", "Renamed"}}).status,
        403);
    EXPECT_EQ(server.call("DELETE", "/v1/meetings/" + memberMeeting, owner).status, 403);
    // Read back as the member to show that the refused rename and delete left the meeting as it
    // was.
    EXPECT_EQ(server.call("GET", "/v1/meetings/" + memberMeeting, member).body["meeting"]["displayName"],
              "Member call");
    EXPECT_EQ(server.call("GET", "/v1/team/members", member).status, 403);
    EXPECT_EQ(server.call("GET", "/v1/team/members", owner).body.size(), 1u);
}

// Fills the plan to its limit and then goes one over. The three successes matter as much as the
// refusal: they show that the limit is not applied too early.
TEST(IsolationTest, PlanLimitsAreEnforcedWithACode)
{
    DevServer server;
    const std::string owner = server.signUp("plan@example.test");
    for (const char* email : {"m0@example.test", "m1@example.test", "m2@example.test"}) {
        const auto added = server.call("POST", "/v1/team/members", owner,
                                       json{{"email", email}, {"password", "member-pass"}, {"name", "M"}});
        ASSERT_EQ(added.status, 201);
    }
    const auto fourth =
        server.call("POST", "/v1/team/members", owner,
                    json{{"email", "m3@example.test"}, {"password", "member-pass"}, {"name", "M"}});
    EXPECT_EQ(fourth.status, 403);
    // The code lets a client tell a full plan from other 403 replies, such as the one a member
    // gets for managing a team.
    EXPECT_EQ(fourth.body["code"], "PLAN_LIMIT");
    const auto usage = server.call("GET", "/v1/account/usage", owner).body;
    // The refused fourth member must not be counted, so usage stops at 3 of 3.
    EXPECT_EQ(usage["subaccountCount"], 3);
    EXPECT_EQ(usage["subaccountLimit"], 3);
    EXPECT_EQ(usage["planName"], "Free");
    EXPECT_TRUE(usage["recordingMinutesLimit"].is_number_integer());
}

} // namespace
