/*
 * Replaces the server's translator and speech recogniser with scripts that hang, flood or stop
 * reading, and checks that the request or job ends in an error and leaves no process running. The
 * fixture writes a script, starts a server that points to it and completes a meeting; the tests
 * then call the server from a second thread, or start a job and poll it. Leftovers are looked for
 * in /proc in two ways: by a number, built from the test's process id, that the scripts pass to
 * sleep, and as direct children of the server.
 */
#include "dev_server.h"
#include "upload_helper.h"

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <future>
#include <gtest/gtest.h>
#include <sstream>
#include <string_view>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>

using nlohmann::json;
using vorlen::test::DevServer;

namespace {

using Clock = std::chrono::steady_clock;

// Every process whose command line holds `marker` (the stand-ins' sleeps carry one).
std::vector<pid_t> processesWith(const std::string& marker)
{
    // Entries that are not all digits are no processes and are skipped. A process that ends during
    // the scan gives an empty command line, which matches no marker.
    std::vector<pid_t> found;
    DIR* proc = opendir("/proc");
    if (!proc)
        return found;
    while (dirent* entry = readdir(proc)) {
        const std::string name = entry->d_name;
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream in("/proc/" + name + "/cmdline", std::ios::binary);
        std::string cmdline((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The kernel puts a zero byte after each argument; spaces in their place turn the
        // arguments into one searchable line.
        std::replace(cmdline.begin(), cmdline.end(), '\0', ' ');
        if (cmdline.find(marker) != std::string::npos)
            found.push_back(std::stoi(name));
    }
    closedir(proc);
    return found;
}

// The server's own children, from /proc/PID/task/*/children.
std::vector<pid_t> childrenOf(pid_t parent)
{
    // Each thread's children file lists only that thread's children, so every task is read. The
    // iterator throws when the parent has no /proc entry, so the parent must still be running.
    std::vector<pid_t> found;
    for (const auto& task :
         std::filesystem::directory_iterator("/proc/" + std::to_string(parent) + "/task")) {
        std::ifstream in(task.path() / "children");
        for (pid_t child; in >> child;)
            found.push_back(child);
    }
    return found;
}

template <class Condition>
bool waitFor(Condition condition, std::chrono::seconds limit = std::chrono::seconds(30))
{
    // The condition is tested before the clock, so it runs at least once and gets a last try after
    // the final sleep. A slow condition can stretch the wait beyond the limit.
    const auto deadline = Clock::now() + limit;
    while (!condition()) {
        if (Clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

struct Stub
{
    const char* name;
    const char* body; // what the stand-in does when asked to translate (after "-l" is answered)
};

// GoogleTest shows the parameter through this operator, which it finds because it stands in the
// same namespace as Stub.
std::ostream& operator<<(std::ostream& out, const Stub& s)
{
    return out << s.name;
}

// A stand-in apertium: lists one pair, then misbehaves as `body` says. Each sleep carries the
// test's marker so that leftovers can be found.
class ChildProgramTest : public ::testing::TestWithParam<Stub>
{
protected:
    void SetUp() override
    {
        dir = vorlen::test::makeTempDir("vorlen-child-");
        std::ostringstream mark;
        // Digits only, since the marker becomes part of a sleep's duration. Process id 54321 gives
        // 4321 and the marker 743213, so "sleep 1MARK" turns into "sleep 1743213", about 20 days.
        // The shortest possible, "sleep 1703", still far outlasts every wait in these tests.
        mark << 7 << getpid() % 10000 << 3;
        marker = mark.str();
        program = dir + "/apertium";
        std::ostringstream body;
        for (const char* c = GetParam().body; *c; ++c) {
            // A prefix test at the current character. Adding 3 here and 1 in the loop header steps
            // over the four letters of MARK.
            if (std::string_view(c).rfind("MARK", 0) == 0) {
                body << marker;
                c += 3;
            } else {
                body << *c;
            }
        }
        // The temporary stream closes at the end of the statement, so the script is complete
        // before it is made executable and the server can start it.
        std::ofstream(program) << "#!/bin/sh\nif [ \"$1\" = \"-l\" ]; then echo eng-spa; exit 0; fi\n"
                               << body.str() << "\n";
        chmod(program.c_str(), 0755);
        server = std::make_unique<DevServer>(
            true, std::string(),
            std::vector<std::string>{"--apertium", program, "--child-time-floor-ms", "3000"});
        token = server->signUp("child@example.test");
        meeting = server
                      ->call("POST", "/v1/meetings", token,
                             json{{"displayName", "Talk"},
                                  {"folderId", nullptr},
                                  {"includeCamera", false},
                                  {"includeSystemAudio", false}})
                      .body["id"];
        // Completed through a test route, so the meeting needs no recording and no recogniser
        // before it can be translated.
        ASSERT_EQ(server->call("POST", "/__test/process/" + meeting + "/complete").status, 200);
    }
    void TearDown() override
    {
        server.reset();
        std::filesystem::remove_all(dir);
    }

    std::unique_ptr<DevServer> server;
    std::string dir, marker, program, token, meeting;
};

TEST_P(ChildProgramTest, TranslationFailsInItsBoundAndLeavesNoChildOrCharge)
{
    const auto usedBefore = server->call("GET", "/v1/account/usage", token).body["aiRequestsUsed"];
    // The launch policy matters: a deferred call would not start until get(), and wait_for would
    // then report deferred instead of ready.
    auto translation = std::async(std::launch::async, [&] {
        return server->call("POST", "/v1/meetings/" + meeting + "/translate", token, json{{"locale", "es"}});
    });
    // Meanwhile the server answers others.
    EXPECT_EQ(server->call("GET", "/v1/auth/me", token).status, 200);
    // Far more than the bound (a floor of 3 s, twice for the fallback), far less than the stand-ins'
    // sleeps: without a bound the translation would still be running.
    ASSERT_EQ(translation.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    const auto reply = translation.get();
    EXPECT_EQ(reply.status, 502) << reply.raw;
    EXPECT_EQ(reply.body["code"], "TRANSLATION_FAILED");
    EXPECT_FALSE(reply.body.value("error", "").empty());
    EXPECT_EQ(server->call("GET", "/v1/account/usage", token).body["aiRequestsUsed"], usedBefore);
    // The two searches complement each other. A grandchild whose shell has died is no longer below
    // the server, but its command line still holds the marker; an ended child that was not reaped
    // has an empty command line, but is still listed as a child. Polling allows for processes that
    // need a moment to go.
    EXPECT_TRUE(waitFor([&] { return childrenOf(server->pid()).empty() && processesWith(marker).empty(); }))
        << "left behind: " << processesWith(marker).size();
    EXPECT_EQ(server->call("GET", "/v1/auth/me", token).status, 200);
}

INSTANTIATE_TEST_SUITE_P(
    Stubs, ChildProgramTest,
    ::testing::Values(
        // Never answers; its sleep is a grandchild of the server, reached only through the group.
        Stub{"Sleeps", "cat >/dev/null; sleep 1MARK; echo late"},
        // Writes without end.
        Stub{"Floods", "cat >/dev/null; yes flood"},
        // Reads almost nothing, so the server's writes would block, while its output fills.
        Stub{"NeverReads",
             "python3 -c 'import fcntl,sys; fcntl.fcntl(0, 1031, 4096); sys.stdout.write(\"x\" * "
             "(1 << 20)); sys.stdout.flush()'; sleep 1MARK"}),
    [](const auto& info) { return std::string(info.param.name); });

// A suite of its own, so that it takes its own list of stubs while sharing the fixture's set-up.
class ChildProgramStopTest : public ChildProgramTest
{};

TEST_P(ChildProgramStopTest, ASignalledServerLeavesNoChild)
{
    auto translation = std::async(std::launch::async, [&] {
        return server->call("POST", "/v1/meetings/" + meeting + "/translate", token, json{{"locale", "es"}});
    });
    // The marker shows up only once the script has reached its sleep. A signal sent earlier could
    // arrive before there was any child to leave behind.
    ASSERT_TRUE(waitFor([&] { return !processesWith(marker).empty(); }));
    kill(server->pid(), SIGTERM);
    // Only the end of the call counts here, not its answer, because the server may go down before
    // it replies.
    ASSERT_EQ(translation.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    // Searches by marker alone: childrenOf would throw once the server's /proc entry is gone.
    EXPECT_TRUE(waitFor([&] { return processesWith(marker).empty(); }))
        << "left behind: " << processesWith(marker).size();
}

INSTANTIATE_TEST_SUITE_P(Stubs, ChildProgramStopTest,
                         ::testing::Values(Stub{"Sleeps", "cat >/dev/null; sleep 1MARK; echo late"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A recogniser that never finishes: the job ends in an error that says so, and nothing it started
// stays behind.
TEST(ChildProgramRecogniserTest, AStuckRecogniserEndsTheJobInAnError)
{
    if (!std::filesystem::exists("/usr/share/pocketsphinx/model/en-us/en-us"))
        GTEST_SKIP() << "the pocketsphinx model is not installed";
    const std::string dir = vorlen::test::makeTempDir("vorlen-child-");
    std::ostringstream mark;
    // Begins and ends with other digits than the fixture's marker, so the two are never equal.
    mark << 8 << getpid() % 10000 << 1;
    const std::string program = dir + "/pocketsphinx_continuous";
    std::ofstream(program) << "#!/bin/sh\nsleep 1" << mark.str() << "\n";
    chmod(program.c_str(), 0755);
    // One second of a 300 Hz tone between pauses: speech to the voice detector.
    const std::string wav = dir + "/tone.wav";
    {
        // The enclosing block closes the stream, so the whole recording is on disk before it is
        // uploaded.
        std::ofstream out(wav, std::ios::binary);
        const std::uint32_t rate = 16000, samples = rate * 3;
        // Writes the bytes as they lie in memory, which is the order WAV wants on a little-endian
        // machine.
        auto put32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
        auto put16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
        out << "RIFF";
        // The RIFF size leaves out its own first 8 bytes: 48000 samples make 96000 data bytes, and
        // 36 more for the rest of the header give 96036.
        put32(36 + samples * 2);
        out << "WAVEfmt ";
        put32(16);
        put16(1);
        put16(1);
        put32(rate);
        put32(rate * 2);
        put16(2);
        put16(16);
        out << "data";
        put32(samples * 2);
        for (std::uint32_t i = 0; i < samples; ++i) {
            const bool loud = i >= rate && i < 2 * rate;
            // The cast goes through the signed type first, since converting a negative double
            // straight to an unsigned integer is undefined.
            put16(static_cast<std::uint16_t>(
                static_cast<std::int16_t>(loud ? 12000 * std::sin(2 * M_PI * 300 * i / rate) : 0)));
        }
    }
    {
        DevServer server(
            true, std::string(),
            std::vector<std::string>{"--pocketsphinx", program, "--child-time-floor-ms", "3000"});
        const std::string token = server.signUp("stuck@example.test");
        const std::string meeting = server
                                        .call("POST", "/v1/meetings", token,
                                              json{{"displayName", "Stuck"},
                                                   {"folderId", nullptr},
                                                   {"includeCamera", false},
                                                   {"includeSystemAudio", false}})
                                        .body["id"];
        ASSERT_EQ(vorlen::test::uploadFile(server, token, meeting, "microphone", wav, "tone.wav", "audio/wav")
                      .status,
                  200);
        ASSERT_EQ(server.call("POST", "/v1/meetings/" + meeting + "/process", token).status, 202);
        // Declared outside the polling lambda, so the checks below see the last answer, even after
        // a timeout.
        json bundle;
        EXPECT_TRUE(waitFor(
            [&] {
                bundle = server.call("GET", "/v1/meetings/" + meeting, token).body;
                return bundle["meeting"]["status"] != "processing";
            },
            std::chrono::seconds(60)));
        EXPECT_EQ(bundle["meeting"]["status"], "error") << bundle.dump();
        EXPECT_EQ(bundle["meeting"]["errorMessage"],
                  "The speech recogniser did not finish in time on this recording.");
        EXPECT_TRUE(waitFor([&] { return processesWith(mark.str()).empty(); }));
    }
    std::filesystem::remove_all(dir);
}

} // namespace
