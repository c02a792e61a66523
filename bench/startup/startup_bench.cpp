// Cold start of the host program `vorlen`, side by side with a minimal Qt Widgets window started in
// the same loop. Each repetition starts the programs as new processes; the medians over the
// repetitions are the figures.
//
//  BM_ColdStartToFirstFrame       to the first painted frame, and peak RSS by then.
//  BM_ColdStartToSignedInLibrary  to the library's list painted with its rows, from a stored session
//                                 (private Secret Service) of an account with 100 meetings on the
//                                 reference server over loopback, and peak RSS by then. The app's
//                                 server address is built in: the server takes 127.0.0.1:8787,
//                                 which must be free.
//
// The programs print "first-frame" (and "painted <name>") when VORLEN_BENCH_FIRST_FRAME=1. They
// run offscreen unless QT_QPA_PLATFORM says otherwise: under Xvfb,
//   xvfb-run -a env QT_QPA_PLATFORM=xcb build/bench/startup/bench_startup
// VORLEN_BENCH_HOST=/path/to/vorlen measures another build of the host (an older one, to compare).

#include "vorlen_client/services/session/session_storage.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <benchmark/benchmark.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <httplib.h>
#include <netinet/in.h>
#include <nlohmann/json.hpp>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

constexpr int kMeetings = 100;
constexpr int kServerPort = 8787;
constexpr const char* kLibraryWidget = "meetingListView";

const char* hostPath()
{
    const char* other = std::getenv("VORLEN_BENCH_HOST");
    return other && *other ? other : VORLEN_HOST_PATH;
}

struct Launch
{
    double milliseconds;
    double peakRssMegabytes;
};

// Starts the program, waits for the output line `mark`, then ends it; none when it never came.
std::optional<Launch> launch(const char* program, const std::string& mark = "first-frame")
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
    bool marked = false;
    char buffer[256];
    const std::string line = mark + "\n";
    while (!marked) {
        const ssize_t got = ::read(pipe[0], buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        output.append(buffer, std::size_t(got));
        marked = output.find(line) != std::string::npos;
    }
    const auto reached = std::chrono::steady_clock::now();
    ::close(pipe[0]);

    ::kill(pid, SIGKILL);
    int status = 0;
    rusage usage{};
    while (::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    if (!marked)
        return std::nullopt;
    return Launch{std::chrono::duration<double, std::milli>(reached - started).count(),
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

void prepareEnvironment(const std::string& folder)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("VORLEN_BENCH_FIRST_FRAME", "1", 1);
    // A settings store and runtime folder of its own, so that no stored window placement
    // of the user's changes what is measured.
    ::setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
    ::chmod(folder.c_str(), 0700);
}

void record(benchmark::State& state, const Launch& minimal, const Launch& vorlen)
{
    state.SetIterationTime(vorlen.milliseconds / 1000.0);
    state.counters["minimal_ms"] = minimal.milliseconds;
    state.counters["vorlen_ms"] = vorlen.milliseconds;
    state.counters["time_ratio"] = vorlen.milliseconds / minimal.milliseconds;
    state.counters["minimal_rss_MB"] = minimal.peakRssMegabytes;
    state.counters["vorlen_rss_MB"] = vorlen.peakRssMegabytes;
    state.counters["rss_above_MB"] = vorlen.peakRssMegabytes - minimal.peakRssMegabytes;
}

void BM_ColdStartToFirstFrame(benchmark::State& state)
{
    const Scratch scratch;
    if (scratch.path().empty()) {
        state.SkipWithError("no scratch folder");
        return;
    }
    prepareEnvironment(scratch.path());
    // No Secret Service: the app shows sign-in; what is timed is the first frame.
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/vorlen-bench-bus", 1);
    ::unsetenv("VORLEN_BENCH_PAINTED");
    // Once each, unmeasured, so that both start from a warm file cache.
    if (!launch(MINIMAL_WINDOW_PATH) || !launch(hostPath())) {
        state.SkipWithError("a program did not paint its first frame");
        return;
    }
    for (auto _ : state) {
        const auto minimal = launch(MINIMAL_WINDOW_PATH);
        const auto vorlen = launch(hostPath());
        if (!minimal || !vorlen) {
            state.SkipWithError("a program did not paint its first frame");
            return;
        }
        record(state, *minimal, *vorlen);
    }
}

// A child process kept until destruction (the reference server).
class Child
{
public:
    explicit Child(std::vector<std::string> args, const std::string& output)
    {
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        if (posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Child()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    bool running() const { return m_pid > 0 && ::waitpid(m_pid, nullptr, WNOHANG) == 0; }

private:
    pid_t m_pid = -1;
};

bool portIsFree(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // As the server binds it: connections of an earlier run waiting to close do not count.
    const int reuse = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool free = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return free;
}

bool runScript(const std::string& command)
{
    return std::system(command.c_str()) == 0;
}

// The account's session in the Secret Service, where the app restores it from.
bool storeSession(const std::string& token, const std::string& user)
{
    const auto write = [](std::string token, std::string user) -> QCoro::Task<bool> {
        try {
            vorlen::SessionStorage storage;
            co_await storage.write(vorlen::SessionStorage::tokenKey, QString::fromStdString(token));
            co_await storage.write(vorlen::SessionStorage::userKey, QString::fromStdString(user));
            co_return true;
        } catch (...) {
            co_return false;
        }
    };
    return QCoro::waitFor(write(token, user));
}

// The server with the account's 100 meetings and the Secret Service holding its session: set up
// once for all repetitions (the server's port cannot be taken again at once), ended at exit.
class SignedInSetup
{
public:
    static SignedInSetup& instance()
    {
        static SignedInSetup setup;
        return setup;
    }
    static void end()
    {
        if (s_made)
            instance().stop();
    }
    const std::string& error() const { return m_error; }
    const std::string& folder() const { return m_scratch.path(); }
    std::string busAddress() const { return "unix:path=" + m_keyring + "/bus"; }

private:
    SignedInSetup()
    {
        s_made = true;
        m_error = prepare();
    }
    std::string prepare()
    {
        if (m_scratch.path().empty())
            return std::string("cannot make a scratch folder in /tmp: ") + std::strerror(errno);
        if (!portIsFree(kServerPort))
            return "127.0.0.1:8787 is taken: the app's built-in server address is needed for the reference "
                   "server of this case (stop what listens there, e.g. scripts/run)";
        const std::string folder = m_scratch.path();
        std::ofstream(folder + "/password") << "bench-password-1";
        m_server = std::make_unique<Child>(
            std::vector<std::string>{VORLEN_DEVSERVER_PATH, "--host", "127.0.0.1", "--port",
                                     std::to_string(kServerPort), "--data", folder + "/server",
                                     "--demo-account", "bench@vorlen.test", "--demo-password-file",
                                     folder + "/password"},
            folder + "/server.log");
        httplib::Client client("127.0.0.1", kServerPort);
        std::string loginBody;
        const nlohmann::json credentials{{"email", "bench@vorlen.test"}, {"password", "bench-password-1"}};
        // The first start of a data folder makes the demo recordings (seconds on a busy machine).
        for (int attempt = 0; attempt < 2400 && m_server->running() && loginBody.empty(); ++attempt) {
            if (const auto login = client.Post("/v1/auth/login", credentials.dump(), "application/json");
                login && login->status == 200)
                loginBody = login->body;
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (loginBody.empty())
            return "the reference server did not sign the demo account in";
        const auto session = nlohmann::json::parse(loginBody);
        const std::string token = session["token"];
        const httplib::Headers auth{{"Authorization", "Bearer " + token}};
        const auto listed = client.Get("/v1/meetings", auth);
        const std::size_t existing =
            listed && listed->status == 200 ? nlohmann::json::parse(listed->body).size() : 0;
        for (std::size_t i = existing; i < std::size_t(kMeetings); ++i) {
            const nlohmann::json meeting{{"displayName", "Weekly sync " + std::to_string(i + 1)},
                                         {"folderId", nullptr},
                                         {"includeCamera", false},
                                         {"includeSystemAudio", false}};
            const auto created = client.Post("/v1/meetings", auth, meeting.dump(), "application/json");
            if (!created || created->status >= 300)
                return "could not create the meetings";
        }
        m_keyring = folder + "/keyring";
        if (!runScript(std::string(VORLEN_SOURCE_DIR "/scripts/keyring-fixture start ") + m_keyring))
            return "no Secret Service";
        m_keyringStarted = true;
        ::setenv("DBUS_SESSION_BUS_ADDRESS", busAddress().c_str(), 1);
        if (!storeSession(token, session["user"].dump()))
            return "could not store the session";
        return {};
    }
    void stop()
    {
        if (m_keyringStarted)
            runScript(std::string(VORLEN_SOURCE_DIR "/scripts/keyring-fixture stop ") + m_keyring);
        m_keyringStarted = false;
        m_server.reset();
    }

    static inline bool s_made = false;
    Scratch m_scratch;
    std::unique_ptr<Child> m_server;
    std::string m_keyring;
    bool m_keyringStarted = false;
    std::string m_error;
};

void BM_ColdStartToSignedInLibrary(benchmark::State& state)
{
    const SignedInSetup& setup = SignedInSetup::instance();
    if (!setup.error().empty()) {
        state.SkipWithError(setup.error().c_str());
        return;
    }
    prepareEnvironment(setup.folder());
    ::setenv("DBUS_SESSION_BUS_ADDRESS", setup.busAddress().c_str(), 1);
    ::setenv("VORLEN_BENCH_PAINTED", kLibraryWidget, 1);
    const std::string libraryLine = std::string("painted ") + kLibraryWidget;
    if (!launch(MINIMAL_WINDOW_PATH) || !launch(hostPath(), libraryLine)) {
        state.SkipWithError("the library was not painted");
        return;
    }
    for (auto _ : state) {
        const auto minimal = launch(MINIMAL_WINDOW_PATH);
        const auto vorlen = launch(hostPath(), libraryLine);
        if (!minimal || !vorlen) {
            state.SkipWithError("the library was not painted");
            return;
        }
        record(state, *minimal, *vorlen);
    }
    ::unsetenv("VORLEN_BENCH_PAINTED");
}

BENCHMARK(BM_ColdStartToFirstFrame)
    ->Iterations(1)
    ->Repetitions(15)
    ->ReportAggregatesOnly(true)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ColdStartToSignedInLibrary)
    ->Iterations(1)
    ->Repetitions(15)
    ->ReportAggregatesOnly(true)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // The session is stored through the app's own storage, which needs an application object.
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    SignedInSetup::end();
    benchmark::Shutdown();
    return 0;
}
