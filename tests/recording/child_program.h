#pragma once

#include <QString>
#include <QStringList>
#include <sys/types.h>

namespace vorlen::test {

// A program started with posix_spawn instead of QProcess. Qt 6.4 starts its children with
// clone(CLONE_VM | CLONE_VFORK): the child runs on the parent's memory through
// ThreadSanitizer's interceptors and leaves the parent's view of its mutexes broken, so capture
// tests that play or inspect audio while capture threads run would read as racy. glibc's
// posix_spawn child calls nothing the sanitizers intercept.
class ChildProgram
{
public:
    // Searches PATH for `program`; with `captureOutput` its stdout and stderr go to one pipe.
    ChildProgram(const QString& program, const QStringList& arguments, bool captureOutput = false);
    ~ChildProgram();
    ChildProgram(const ChildProgram&) = delete;
    ChildProgram& operator=(const ChildProgram&) = delete;

    bool started() const { return m_pid > 0; }
    // Reads the captured output to its end, then waits for the program to end. Its exit code, or
    // -1 when it did not start or did not exit normally.
    int finish(QString* output = nullptr);
    // Kills the program and waits for it.
    void kill();

private:
    pid_t m_pid = -1;
    int m_output = -1;
    int m_status = -1;
};

} // namespace vorlen::test
