/*
 * Starts a child process with its input and output on pipes, moves data both ways in one poll loop
 * until the output ends, then reaps the child for its exit code. findProgram yields the kind of
 * full path that runProgram wants as its first argument, since the spawn call does no PATH search.
 * Each way out closes the pipe ends still held, and a child that has started is also waited for.
 */
#include "server/processing/subprocess.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace vorlen::server {

std::optional<std::string> findProgram(const std::string& name)
{
    for (const char* dir : {"/usr/bin", "/usr/local/bin", "/bin"}) {
        const std::string path = std::string(dir) + "/" + name;
        if (access(path.c_str(), X_OK) == 0)
            return path;
    }
    return std::nullopt;
}

std::optional<SubprocessResult> runProgram(const std::vector<std::string>& args, const std::string& input,
                                           const std::atomic<bool>* cancel)
{
    if (args.empty())
        return std::nullopt;
    int inPipe[2], outPipe[2];
    // Close-on-exec keeps the original pipe ends out of the child; the copies that the dup2
    // actions place on its standard streams stay open.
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
    std::vector<char*> argv;
    // argv needs writable char pointers, so they point into this copy, which must not change once
    // they are taken.
    std::vector<std::string> copy = args;
    for (auto& a : copy)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(inPipe[0]);
    // While the parent held this write end, read could not report end of file and the loop would
    // not finish.
    close(outPipe[1]);
    if (rc != 0) {
        close(inPipe[1]);
        close(outPipe[0]);
        return std::nullopt;
    }

    // Write and read together so neither side blocks on a full pipe.
    SubprocessResult result;
    size_t sent = 0;
    int inFd = inPipe[1];
    if (input.empty()) {
        close(inFd);
        inFd = -1;
    }
    char buffer[65536];
    bool cancelled = false;
    for (;;) {
        if (cancel && *cancel) {
            kill(pid, SIGTERM);
            cancelled = true;
            break;
        }
        pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {inFd, POLLOUT, 0}};
        const int count = inFd >= 0 ? 2 : 1;
        // The timeout makes the loop look at cancel again after at most about 200 ms of silence.
        const int ready = poll(fds, count, 200);
        if (ready == 0)
            continue;
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (count == 2 && (fds[1].revents & (POLLOUT | POLLERR | POLLHUP))) {
            const ssize_t n = write(inFd, input.data() + sent, std::min<size_t>(input.size() - sent, 65536));
            if (n > 0)
                sent += static_cast<size_t>(n);
            if (n < 0 || sent >= input.size()) {
                close(inFd);
                inFd = -1;
            }
        }
        // A hang-up also leads to a read, so output left in the pipe is collected before a read of
        // 0 bytes ends the loop.
        if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            const ssize_t n = read(outPipe[0], buffer, sizeof buffer);
            if (n > 0)
                result.out.append(buffer, static_cast<size_t>(n));
            else if (n == 0 || errno != EINTR)
                break;
        }
    }
    // Still open when the output ended, or cancel came, before all input was sent.
    if (inFd >= 0)
        close(inFd);
    close(outPipe[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (cancelled)
        return std::nullopt;
    // A child ended by a signal has no exit status of its own and is reported as -1.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

} // namespace vorlen::server
