/*
 * Races eight member additions for the last free place in a team and expects exactly one to win,
 * so the server must not let two requests both see that place as free.
 */
#include "dev_server.h"

#include <future>
#include <gtest/gtest.h>

using nlohmann::json;
using vorlen::test::DevServer;

namespace {

TEST(TeamLimitTest, ParallelAddsCannotPassTheMemberLimit)
{
    DevServer server;
    const std::string owner = server.signUp("owner@example.test");
    auto add = [&](int i) {
        return server.call("POST", "/v1/team/members", owner,
                           json{{"email", "member" + std::to_string(i) + "@example.test"},
                                {"password", "password123"},
                                {"name", "Member " + std::to_string(i)}});
    };
    ASSERT_EQ(add(0).status, 201);
    ASSERT_EQ(add(1).status, 201);

    std::vector<std::future<DevServer::Reply>> adds;
    for (int i = 2; i < 10; ++i)
        adds.push_back(std::async(std::launch::async, add, i));
    int added = 0;
    for (auto& a : adds) {
        const auto reply = a.get();
        if (reply.status == 201) {
            ++added;
        } else {
            EXPECT_EQ(reply.status, 403) << reply.raw;
            EXPECT_EQ(reply.body["code"], "PLAN_LIMIT");
        }
    }
    EXPECT_EQ(added, 1);
    // Members 0 and 1 plus the one winner make 3, so the owner is not in this list. A member
    // stored despite a 403 would show up here.
    EXPECT_EQ(server.call("GET", "/v1/team/members", owner).body.size(), 3u);
}

} // namespace
