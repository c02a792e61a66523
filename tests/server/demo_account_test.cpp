/*
 * Starts a server with a demo account, checks the library it seeded, then swaps the password file,
 * restarts and checks that the new password replaced the old one and the meeting count stayed the
 * same. Both runs use one directory, which the test creates and removes itself.
 */
#include "dev_server.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <set>

using nlohmann::json;
using vorlen::test::DevServer;

namespace {

TEST(DemoAccountTest, SeededOnceWithALibraryAndThePasswordFromItsFile)
{
    const std::string dir = vorlen::test::makeTempDir("vorlen-demo-");
    const std::string passwordFile = dir + "/password";
    std::ofstream(passwordFile) << "first-demo-password\n";
    {
        // The inner scope ends the server before the directory is removed below. A server that was
        // given its directory does not delete it.
        DevServer server(true, dir,
                         {"--demo-account", "demo@vorlen.test", "--demo-password-file", passwordFile});
        const auto login =
            server.call("POST", "/v1/auth/login", "",
                        json{{"email", "demo@vorlen.test"}, {"password", "first-demo-password"}});
        ASSERT_EQ(login.status, 200) << login.raw;
        const std::string token = login.body["token"];
        std::set<std::string> statuses;
        const auto meetings = server.call("GET", "/v1/meetings?sort=date", token).body;
        // The set folds repeats, so the check asks that these three statuses occur and no others,
        // however many meetings there are.
        for (const auto& m : meetings)
            statuses.insert(m["status"]);
        EXPECT_EQ(statuses, (std::set<std::string>{"ready", "processing", "error"}));
        EXPECT_EQ(server.call("GET", "/v1/meetings?sort=date&trashed=true", token).body.size(), 1u);
        bool nested = false;
        for (const auto& f : server.call("GET", "/v1/folders", token).body)
            nested = nested || !f["parentId"].is_null();
        EXPECT_TRUE(nested);
        // Depends on the seeded order: the second meeting by date must be a ready one, with
        // transcript and summary.
        const std::string ready = meetings[1]["id"];
        const auto bundle = server.call("GET", "/v1/meetings/" + ready, token).body;
        EXPECT_TRUE(bundle.contains("transcript"));
        EXPECT_TRUE(bundle.contains("summary"));

        // A new password file takes effect at the next start; the library is not seeded twice.
        std::ofstream(passwordFile, std::ios::trunc) << "second-demo-password";
        server.restart();
        EXPECT_EQ(server
                      .call("POST", "/v1/auth/login", "",
                            json{{"email", "demo@vorlen.test"}, {"password", "first-demo-password"}})
                      .status,
                  401);
        // The first file ended in a newline and the second does not; both passwords must work
        // without one.
        const auto again =
            server.call("POST", "/v1/auth/login", "",
                        json{{"email", "demo@vorlen.test"}, {"password", "second-demo-password"}});
        ASSERT_EQ(again.status, 200);
        EXPECT_EQ(server.call("GET", "/v1/meetings?sort=date", again.body["token"]).body.size(),
                  meetings.size());
    }
    std::filesystem::remove_all(dir);
}

} // namespace
