/*
 * Makes the audio fixtures and scratch folders the echo tests share. A request for a set of
 * options goes through a process-wide cache under a lock; on a miss a new numbered folder is
 * taken, the fixture script runs on it as a child process, and the result is kept for later
 * callers. The folders sit under one temporary root, made on first use and removed at normal exit.
 */
#include "echo_fixture.h"

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>

extern char** environ;

namespace vorlen::test {

namespace {

// The temporary folder the process started with: a test may point TMPDIR at a folder of its own,
// which goes with the test, while the fixtures made here are shared by the whole run.
const std::filesystem::path startTemporaryFolder = std::filesystem::temp_directory_path();

struct Scratch
{
    std::string root;
    int next = 0;
    Scratch()
    {
        // mkdtemp writes the final name over the X's in this buffer, so it must be writable and
        // becomes the root only after the call.
        std::string pattern = (startTemporaryFolder / "vorlen-echo-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp failed");
        root = pattern;
    }
    ~Scratch()
    {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
};

Scratch& scratch()
{
    static Scratch s;
    return s;
}

} // namespace

std::string echoScratchDir()
{
    const std::string dir = scratch().root + "/" + std::to_string(++scratch().next);
    std::filesystem::create_directories(dir);
    return dir;
}

bool runQuietly(std::vector<std::string> arguments)
{
    std::vector<char*> argv;
    // The pointers borrow the by-value strings, which outlive the wait for the child. The list
    // needs at least the program name.
    for (auto& a : arguments)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return false;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

const EchoFixture& EchoFixture::make(const std::vector<std::string>& options)
{
    static std::map<std::vector<std::string>, EchoFixture> made;
    static std::mutex lock;
    // Held while the script runs, so a second caller with the same options waits and finds the
    // fixture instead of making it twice.
    const std::lock_guard guard(lock);
    if (auto found = made.find(options); found != made.end())
        return found->second;
    EchoFixture fixture{echoScratchDir()};
    std::vector<std::string> arguments{VORLEN_ECHO_FIXTURE, "make", fixture.dir};
    arguments.insert(arguments.end(), options.begin(), options.end());
    if (!runQuietly(arguments))
        throw std::runtime_error("scripts/echo-fixture failed");
    // Map nodes stay in place, so the returned reference survives later insertions. A failed
    // script throws before this, so nothing is cached and the next call tries again.
    return made.emplace(options, fixture).first->second;
}

int microphoneSegmentsDuring(const nlohmann::json& transcript, const std::vector<EchoTurn>& turns,
                             EchoTurn::Kind kind)
{
    int count = 0;
    for (const auto& s : transcript["segments"]) {
        if (s["speakerId"] != "speaker_1")
            continue;
        const auto start = s["startMs"].get<std::int64_t>(), end = s["endMs"].get<std::int64_t>();
        // Touching is not overlapping: a segment of 1000-2000 ms misses a turn of 2000-3000 ms.
        // The break counts a segment once even when it spans several turns.
        for (const auto& t : turns)
            if (t.kind == kind && start < t.endMs && end > t.startMs) {
                ++count;
                break;
            }
    }
    return count;
}

} // namespace vorlen::test
