/*
 * Starts a program with posix_spawnp, optionally reads its output through a pipe, and reaps it
 * once. A successful start sets m_pid; finish() drains the pipe, waits and clears m_pid, so later
 * calls, including the destructor's through kill(), return the stored status without waiting
 * again.
 */
#include "child_program.h"

#include <QByteArray>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace vorlen::test {

ChildProgram::ChildProgram(const QString& program, const QStringList& arguments, bool captureOutput)
{
    std::vector<QByteArray> bytes{program.toLocal8Bit()};
    for (const QString& argument : arguments)
        bytes.push_back(argument.toLocal8Bit());
    // These pointers lead into the arrays in bytes, so bytes must be complete before they are
    // taken.
    std::vector<char*> argv;
    for (QByteArray& argument : bytes)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    int pipe[2] = {-1, -1};
    if (captureOutput && ::pipe2(pipe, O_CLOEXEC) == 0) {
        // dup2 clears close-on-exec on the copies only; other children never inherit the pipe.
        posix_spawn_file_actions_adddup2(&actions, pipe[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, pipe[1], STDERR_FILENO);
    }
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0)
        m_pid = pid;
    posix_spawn_file_actions_destroy(&actions);
    // The parent drops its write end, or read() in finish() would never see the end of the output.
    if (pipe[1] >= 0)
        ::close(pipe[1]);
    m_output = pipe[0];
}

ChildProgram::~ChildProgram()
{
    kill();
}

int ChildProgram::finish(QString* output)
{
    QByteArray bytes;
    // Draining before waitpid keeps a child with much output from blocking on a full pipe while
    // the parent waits for it.
    if (m_output >= 0) {
        char buffer[4096];
        for (;;) {
            const ssize_t count = ::read(m_output, buffer, sizeof buffer);
            if (count > 0)
                bytes.append(buffer, count);
            else if (count == 0 || errno != EINTR)
                break;
        }
        ::close(m_output);
        m_output = -1;
    }
    if (output)
        *output = QString::fromLocal8Bit(bytes);
    if (m_pid > 0) {
        int status = 0;
        while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
        }
        m_pid = -1;
        m_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    return m_status;
}

void ChildProgram::kill()
{
    // The guard matters: a pid of -1 would signal every process this user may signal.
    if (m_pid > 0)
        ::kill(m_pid, SIGKILL);
    finish();
}

} // namespace vorlen::test
