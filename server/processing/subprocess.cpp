/*
 * Starts a child program, exchanges data with it over two pipes and keeps a mutex-guarded set of
 * running process groups. runProgram spawns the child, registers its group, then polls both pipes
 * until the output closes, a limit is hit or the run is stopped. Once started, each run ends in
 * reap, which kills the group, collects the leader and drops the group from the set.
 * stopAllPrograms sets a flag that stays set, so runs in progress stop and later ones return
 * nothing.
 */
#include "server/processing/subprocess.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <set>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace vorlen::server {

namespace {

using Clock = std::chrono::steady_clock;

// The process groups of programs running now, so that a stopping server can end them all.
struct RunningGroups
{
    std::mutex mutex;
    std::set<pid_t> groups;
    // Goes from false to true once and is not reset here; read and written under the mutex.
    bool stopping = false;
};

RunningGroups& running()
{
    static RunningGroups r;
    return r;
}

// Adds the group even when the server is stopping, because the caller still has to go through
// reap, which erases it. False tells the caller to end the run at once.
bool registerGroup(pid_t group)
{
    auto& r = running();
    std::lock_guard guard(r.mutex);
    r.groups.insert(group);
    return !r.stopping;
}

bool isStopping()
{
    auto& r = running();
    std::lock_guard guard(r.mutex);
    return r.stopping;
}

// A negative id makes kill address the whole process group instead of one process.
void killGroup(pid_t group)
{
    kill(-group, SIGKILL);
}

// Kills what is left of the group (a pipeline's other stages, too) while the leader is not yet
// reaped, so that its id cannot have been reused, then reaps it.
void reap(pid_t pid, int& status)
{
    killGroup(pid);
    // A signal can interrupt the wait, so it is repeated; otherwise the child would stay a zombie
    // and status would be unset.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    auto& r = running();
    std::lock_guard guard(r.mutex);
    r.groups.erase(pid);
}

bool setNonBlocking(int fd)
{
    const int flags = fcntl(fd, F_GETFL);
    return flags >= 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

// Setting the descriptor to -1 makes a second call harmless and tells the poll loop that this pipe
// is finished.
void closeFd(int& fd)
{
    if (fd >= 0)
        close(fd);
    fd = -1;
}

} // namespace

std::optional<std::string> findProgram(const std::string& name)
{
    // The first directory holding an executable of that name wins, so /usr/bin comes before
    // /usr/local/bin.
    for (const char* dir : {"/usr/bin", "/usr/local/bin", "/bin"}) {
        const std::string path = std::string(dir) + "/" + name;
        if (access(path.c_str(), X_OK) == 0)
            return path;
    }
    return std::nullopt;
}

void stopAllPrograms()
{
    auto& r = running();
    std::lock_guard guard(r.mutex);
    // Set under the same lock that registerGroup takes: a group is either already in the set and
    // killed below, or registers later and is told to stop.
    r.stopping = true;
    for (const pid_t group : r.groups)
        killGroup(group);
}

std::optional<SubprocessResult> runProgram(const std::vector<std::string>& args, const std::string& input,
                                           const std::atomic<bool>* cancel, const SubprocessLimits& limits)
{
    if (args.empty() || isStopping())
        return std::nullopt;
    const auto deadline = Clock::now() + limits.timeLimit;
    int inPipe[2], outPipe[2];
    // Close-on-exec keeps these ends out of other programs spawned at the same time, which could
    // otherwise hold a pipe open. The dup2 actions below give the child copies without that flag.
    if (pipe2(inPipe, O_CLOEXEC) != 0)
        return std::nullopt;
    if (pipe2(outPipe, O_CLOEXEC) != 0) {
        close(inPipe[0]);
        close(inPipe[1]);
        return std::nullopt;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, inPipe[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // A group of its own, so that one kill reaches everything the program starts.
    posix_spawnattr_setpgroup(&attributes, 0);
    // The server ignores SIGPIPE; the program should not inherit that.
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGTERM);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    sigset_t none;
    // The child starts with no signals blocked, whatever mask the calling thread has.
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes,
                             POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    std::vector<char*> argv;
    // posix_spawn wants mutable, null-terminated strings, so argv points into this copy, which
    // must stay unchanged until the spawn.
    std::vector<std::string> copy = args;
    for (auto& a : copy)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // The parent must drop the child's ends; while it held the write end of the output pipe, read
    // would never report end of file.
    close(inPipe[0]);
    close(outPipe[1]);
    if (rc != 0) {
        close(inPipe[1]);
        close(outPipe[0]);
        return std::nullopt;
    }
    // The group id equals the pid because the spawn attributes asked for a new group with id 0.
    bool stopped = !registerGroup(pid);

    SubprocessResult result;
    int inFd = inPipe[1];
    int outFd = outPipe[0];
    if (!setNonBlocking(inFd) || !setNonBlocking(outFd))
        stopped = true;
    size_t sent = 0;
    // With nothing to send, closing at once lets the program see end of input.
    if (input.empty())
        closeFd(inFd);
    char buffer[65536];
    while (!stopped && outFd >= 0) {
        if ((cancel && *cancel) || isStopping()) {
            stopped = true;
            break;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            result.ending = SubprocessResult::Ending::TimedOut;
            break;
        }
        pollfd fds[2] = {{outFd, POLLIN, 0}, {inFd, POLLOUT, 0}};
        const nfds_t count = inFd >= 0 ? 2 : 1;
        // Woken now and then to notice a cancel or a stopping server.
        const int ready = poll(fds, count, static_cast<int>(std::min<long long>(left.count(), 200)));
        // Leaves with outFd still open, so the run does not count as ended and is reported with
        // exit code -1.
        if (ready < 0 && errno != EINTR)
            break;
        if (ready <= 0)
            continue;
        if (count == 2 && fds[1].revents) {
            // A write may take just part of the data; sent remembers where the next one resumes.
            const ssize_t n = write(inFd, input.data() + sent, std::min<size_t>(input.size() - sent, 65536));
            if (n > 0)
                sent += static_cast<size_t>(n);
            // A program that closed its input early is judged by its exit and output alone.
            if ((n < 0 && errno != EAGAIN && errno != EINTR) || sent >= input.size())
                closeFd(inFd);
        }
        if (fds[0].revents) {
            const ssize_t n = read(outFd, buffer, sizeof buffer);
            if (n > 0) {
                // Checked before appending, so out stays within maxOutput; output of exactly that
                // size is accepted.
                if (result.out.size() + static_cast<size_t>(n) > limits.maxOutput) {
                    result.ending = SubprocessResult::Ending::OutputTooLarge;
                    break;
                }
                result.out.append(buffer, static_cast<size_t>(n));
            } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
                closeFd(outFd);
            }
        }
    }
    // True only when the loop finished because the output closed, not through a stop, a limit or a
    // poll error.
    const bool ended = outFd < 0 && !stopped && result.ending == SubprocessResult::Ending::Exited;
    closeFd(inFd);
    closeFd(outFd);
    int status = 0;
    if (ended) {
        // Its output is closed; the program itself must still end within the limit.
        for (;;) {
            siginfo_t info{};
            // WNOWAIT leaves the exited leader unreaped, so its id still belongs to this run when
            // reap kills the group. With WNOHANG, si_pid stays 0 while the program is running.
            const int done = waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT);
            if ((done == 0 && info.si_pid == pid) || (done < 0 && errno != EINTR))
                break;
            if (Clock::now() >= deadline) {
                result.ending = SubprocessResult::Ending::TimedOut;
                break;
            }
            if ((cancel && *cancel) || isStopping()) {
                stopped = true;
                break;
            }
            usleep(10'000);
        }
        if (result.ending == SubprocessResult::Ending::Exited && !stopped) {
            reap(pid, status);
            // A program ended by a signal has no exit code and gets -1.
            result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            return result;
        }
    }
    // Reached by runs that were stopped, hit a limit or failed in poll; the status is collected
    // but not reported.
    reap(pid, status);
    if (stopped)
        return std::nullopt;
    result.exitCode = -1;
    return result;
}

} // namespace vorlen::server
