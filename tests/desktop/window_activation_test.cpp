#include "host/window_activation.h"

#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <ostream>

namespace vorlen {
namespace {

struct StartupIdCase
{
    const char* name;
    const char* token;
    quint32 time;
};

void PrintTo(const StartupIdCase& value, std::ostream* out)
{
    *out << value.name;
}

class StartupIdTimeTest : public ::testing::TestWithParam<StartupIdCase>
{};

TEST_P(StartupIdTimeTest, IsTheLaunchTimeTheIdNames)
{
    EXPECT_EQ(startupIdTime(GetParam().token), GetParam().time);
}

INSTANTIATE_TEST_SUITE_P(Ids, StartupIdTimeTest,
                         ::testing::Values(StartupIdCase{"WithTime", "host-123-4-launcher_TIME98765", 98765},
                                           StartupIdCase{"LastTimeWins", "a_TIME1-b_TIME2", 2},
                                           StartupIdCase{"WaylandToken", "2b3c9f0e-4a1d-4c7e", 0},
                                           StartupIdCase{"TimeWithoutDigits", "launcher_TIME", 0},
                                           StartupIdCase{"TimeFollowedByText", "launcher_TIME12x", 0},
                                           StartupIdCase{"TimeTooLarge", "launcher_TIME99999999999", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// Other threads of the app (the player's, the sound server client's, D-Bus') read the environment
// at any moment; writing it under them is undefined. The activation brings the window up and
// leaves the environment as it was.
TEST(WindowActivationTest, BringsTheWindowUpAndLeavesTheEnvironmentAlone)
{
    qunsetenv("XDG_ACTIVATION_TOKEN");
    qunsetenv("DESKTOP_STARTUP_ID");
    QWidget window;
    window.resize(200, 100);
    window.showMinimized();

    activateForLaterStart(window, "launcher-7_TIME4242");
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(window.isMinimized());
    EXPECT_FALSE(qEnvironmentVariableIsSet("XDG_ACTIVATION_TOKEN"));
    EXPECT_FALSE(qEnvironmentVariableIsSet("DESKTOP_STARTUP_ID"));

    // A token with a line break or a space is not sent anywhere; the window still comes up.
    window.showMinimized();
    activateForLaterStart(window, "a b\nremove: ID=other");
    EXPECT_FALSE(window.isMinimized());
    EXPECT_FALSE(qEnvironmentVariableIsSet("DESKTOP_STARTUP_ID"));
}

} // namespace
} // namespace vorlen
