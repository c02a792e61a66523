// Cold start of the host program `vorlen` to its first painted frame, and its peak RSS, side by
// side with a minimal Qt Widgets window started in the same loop. Each repetition starts both
// programs once, as new processes; the medians over the repetitions are the figures.
//
// Both programs print "first-frame" when VORLEN_BENCH_FIRST_FRAME=1. They run offscreen unless
// QT_QPA_PLATFORM says otherwise (for example xcb under Xvfb).

#include <benchmark/benchmark.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

struct Launch
{
    double milliseconds;
    double peakRssMegabytes;
};

// Starts the program, waits for its first-frame line, then ends it; none when it never painted.
std::optional<Launch> launch(const char* program)
{
    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0)
        return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

    char* argv[] = {const_cast<char*>(program), nullptr};
    const auto started = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe[1]);
    if (spawned != 0) {
        ::close(pipe[0]);
        return std::nullopt;
    }

    std::string output;
    bool painted = false;
    char buffer[256];
    while (!painted) {
        const ssize_t got = ::read(pipe[0], buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        output.append(buffer, std::size_t(got));
        painted = output.find("first-frame\n") != std::string::npos;
    }
    const auto painting = std::chrono::steady_clock::now();
    ::close(pipe[0]);

    ::kill(pid, SIGKILL);
    int status = 0;
    rusage usage{};
    while (::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    if (!painted)
        return std::nullopt;
    return Launch{std::chrono::duration<double, std::milli>(painting - started).count(),
                  double(usage.ru_maxrss) / 1024.0};
}

// A scratch folder for the programs' settings and runtime files, removed when the run ends.
class Scratch
{
public:
    Scratch()
    {
        char pattern[] = "/tmp/vorlen-startup-bench-XXXXXX";
        if (const char* made = ::mkdtemp(pattern))
            m_path = made;
    }
    ~Scratch()
    {
        std::error_code ignored;
        if (!m_path.empty())
            std::filesystem::remove_all(m_path, ignored);
    }
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

void prepareEnvironment(const Scratch& scratch)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("VORLEN_BENCH_FIRST_FRAME", "1", 1);
    // A settings store and runtime folder of its own, so that no stored window placement
    // of the user's changes what is measured.
    ::setenv("XDG_CONFIG_HOME", scratch.path().c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", scratch.path().c_str(), 1);
}

void BM_ColdStartToFirstFrame(benchmark::State& state)
{
    const Scratch scratch;
    if (scratch.path().empty()) {
        state.SkipWithError("no scratch folder");
        return;
    }
    prepareEnvironment(scratch);
    // Once each, unmeasured, so that both start from a warm file cache.
    if (!launch(MINIMAL_WINDOW_PATH) || !launch(VORLEN_HOST_PATH)) {
        state.SkipWithError("a program did not paint its first frame");
        return;
    }
    for (auto _ : state) {
        const auto minimal = launch(MINIMAL_WINDOW_PATH);
        const auto vorlen = launch(VORLEN_HOST_PATH);
        if (!minimal || !vorlen) {
            state.SkipWithError("a program did not paint its first frame");
            return;
        }
        state.SetIterationTime(vorlen->milliseconds / 1000.0);
        state.counters["minimal_ms"] = minimal->milliseconds;
        state.counters["vorlen_ms"] = vorlen->milliseconds;
        state.counters["time_ratio"] = vorlen->milliseconds / minimal->milliseconds;
        state.counters["minimal_rss_MB"] = minimal->peakRssMegabytes;
        state.counters["vorlen_rss_MB"] = vorlen->peakRssMegabytes;
        state.counters["rss_above_MB"] = vorlen->peakRssMegabytes - minimal->peakRssMegabytes;
    }
}

BENCHMARK(BM_ColdStartToFirstFrame)
    ->Iterations(1)
    ->Repetitions(15)
    ->ReportAggregatesOnly(true)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
