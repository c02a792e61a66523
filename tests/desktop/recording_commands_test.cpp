// Recording commands from the command line ("vorlen --start-recording" and the like): the
// single-instance socket carries them to the running Vorlen and its answer back, and the real
// program follows them with and without a running instance.

#include "host/command_line.h"
#include "host/single_instance.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <cstring>
#include <future>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vorlen {
namespace {

using Role = SingleInstance::Role;
using Command = SingleInstance::Command;
using Answer = SingleInstance::Answer;

// Each test gets a fresh folder path, so it does not meet a Vorlen already running on the machine.
// The test's own SingleInstance claims the folder and listens; later claims on the same path
// become secondaries that talk to it.
class InstanceCommandTest : public ::testing::Test
{
protected:
    QString folder() const { return dir.filePath(QStringLiteral("instance")); }

    // A later start with a command, on a thread of its own, answered by this thread's event loop.
    std::pair<Role, Answer> commandFromAnotherStart(const Command& command)
    {
        // claim() holds this thread until the answer is in, and that answer comes from the
        // listening instance on the test thread. The temporary SingleInstance is gone when the
        // statement ends, much as a short-lived second process would be. The command is captured
        // by copy, so the thread does not depend on the caller's argument.
        auto later = std::async(std::launch::async, [this, command] {
            Answer answer;
            const Role role = SingleInstance(folder()).claim(command, answer);
            return std::pair{role, answer};
        });
        // Polling with a zero wait and qWait(10) keeps the event loop turning, so the listening
        // instance can take the request. Going straight to get() would block this thread, and the
        // answer could not be sent meanwhile.
        while (later.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
            QTest::qWait(10);
        return later.get();
    }

    QTemporaryDir dir;
};

TEST_F(InstanceCommandTest, ACommandWaitsForTheRunningInstancesAnswer)
{
    SingleInstance first(folder());
    ASSERT_EQ(first.claim("first"), Role::primary);
    first.listen();
    QSignalSpy activations(&first, &SingleInstance::activationRequested);
    QList<std::pair<QByteArray, QByteArray>> asked;
    // Answered on a later turn, as the app does once the recording has started.
    QObject::connect(&first, &SingleInstance::commandRequested,
                     [&](quint64 id, const QByteArray& verb, const QByteArray& argument) {
                         asked.append({verb, argument});
                         const bool ok = verb != "stop-recording";
                         // The timer's context is first, so a pending answer is dropped if that
                         // instance is destroyed. The id ties the late answer to its request. The
                         // verb decides the outcome: "stop-recording" is refused, others are
                         // accepted.
                         QTimer::singleShot(0, &first, [&first, id, ok] {
                             first.answerCommand(id, {ok, ok ? QStringLiteral("recording started")
                                                             : QStringLiteral("nothing is recording")});
                         });
                     });

    const auto [startRole, started] = commandFromAnotherStart({"start-recording", {}});
    EXPECT_EQ(startRole, Role::secondary);
    EXPECT_TRUE(started.ok);
    EXPECT_EQ(started.text, "recording started");

    const auto [stopRole, stopped] = commandFromAnotherStart({"stop-recording", {}});
    EXPECT_EQ(stopRole, Role::secondary);
    EXPECT_FALSE(stopped.ok);
    EXPECT_EQ(stopped.text, "nothing is recording");

    commandFromAnotherStart({"open-meeting", "m-42_x"});
    ASSERT_EQ(asked.size(), 3);
    EXPECT_EQ(asked[2].first, "open-meeting");
    EXPECT_EQ(asked[2].second, "m-42_x");
    EXPECT_TRUE(activations.isEmpty()) << "a command is not a plain second start";
}

TEST_F(InstanceCommandTest, NoLineOfARequestOrAnswerCanCarryAnother)
{
    SingleInstance first(folder());
    ASSERT_EQ(first.claim("first"), Role::primary);
    first.listen();
    QSignalSpy activations(&first, &SingleInstance::activationRequested);
    QList<QByteArray> arguments;
    QObject::connect(&first, &SingleInstance::commandRequested,
                     [&](quint64 id, const QByteArray&, const QByteArray& argument) {
                         arguments.append(argument);
                         // Both directions are tried with a line break inside the text. This reply
                         // arrives as "first line ok second" and the argument below as "x activate
                         // evil": the break becomes a space, so the rest cannot be read as a line
                         // of its own.
                         first.answerCommand(id, {true, QStringLiteral("first line\nok second")});
                     });

    const auto [role, answer] = commandFromAnotherStart({"open-meeting", "x\nactivate evil"});
    EXPECT_EQ(role, Role::secondary);
    EXPECT_EQ(answer.text, "first line ok second");
    ASSERT_EQ(arguments.size(), 1);
    EXPECT_EQ(arguments[0], "x activate evil");
    EXPECT_TRUE(activations.isEmpty());

    // A verb the running instance does not know is refused there, without reaching the app.
    const auto [unknownRole, refused] = commandFromAnotherStart({"delete-everything", {}});
    EXPECT_EQ(unknownRole, Role::secondary);
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.text, "unknown command");
    EXPECT_EQ(arguments.size(), 1);
}

TEST_F(InstanceCommandTest, AnotherUserCannotCommand)
{
    SingleInstance first(folder());
    ASSERT_EQ(first.claim("first"), Role::primary);
    first.listen();
    QSignalSpy commands(&first, &SingleInstance::commandRequested);
    if (::getuid() != 0)
        GTEST_SKIP() << "needs root to act as another user";
    // Built before the fork, because encoding a path allocates memory, and an allocator lock held
    // by another thread at the fork could stay locked in the child for good.
    const QByteArray socketPath =
        QFile::encodeName(QDir(folder()).filePath(QStringLiteral("instance.socket")));

    // Only system calls in the child: this process has threads.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The group goes first: once root's user id is given up, the process may no longer change
        // its group. Exit code 3 marks a failed change, so that it cannot pass for a refusal.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(3);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, socketPath.constData(), std::size_t(socketPath.size()));
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
            ::_exit(0);
        // sizeof request - 1 leaves out the string's terminating zero. MSG_NOSIGNAL turns a
        // connection that is already closed into an error instead of a SIGPIPE, which would kill
        // the child and fail the WIFEXITED check.
        const char request[] = "command stop-recording\n";
        ::send(fd, request, sizeof request - 1, MSG_NOSIGNAL);
        // recv() gives 0 when the peer closes and a negative value on error, both ending in exit
        // code 0; one byte received is an answer and gives 1.
        char answer = 0;
        // Closed without a word, or never reached.
        ::_exit(::recv(fd, &answer, 1, 0) > 0 ? 1 : 0);
    }
    int status = 0;
    // WNOHANG keeps the parent's event loop turning while the child waits in recv(); a blocking
    // waitpid() would stop the very instance that has to close the connection.
    ASSERT_TRUE(QTest::qWaitFor([&] { return ::waitpid(child, &status, WNOHANG) == child; }, 30000));
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "another user got an answer";
    QTest::qWait(0);
    EXPECT_TRUE(commands.isEmpty());
}

// An empty verb stands for a command line that must yield no command, and an empty error means
// that none is expected. Both empty is a plain start, as with no arguments or with "-platform
// offscreen".
struct ParseCase
{
    std::vector<const char*> arguments;
    QByteArray verb;
    QByteArray argument;
    QString error;
};

class CommandLineParse : public ::testing::TestWithParam<ParseCase>
{};

TEST_P(CommandLineParse, TakesOneCommandAndOnlyPlainMeetingIds)
{
    std::vector<const char*> argv = {"vorlen"};
    argv.insert(argv.end(), GetParam().arguments.begin(), GetParam().arguments.end());
    const CommandLine line = CommandLine::parse(int(argv.size()), argv.data());
    EXPECT_EQ(line.error, GetParam().error);
    if (GetParam().verb.isEmpty()) {
        EXPECT_FALSE(line.command);
        return;
    }
    ASSERT_TRUE(line.command);
    EXPECT_EQ(line.command->verb, GetParam().verb);
    EXPECT_EQ(line.command->argument, GetParam().argument);
}

// A missing id and an empty one are told apart: "--open-meeting" alone is reported as needing an
// id, while "--open-meeting=" supplies one that is not valid.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineParse,
    ::testing::Values(
        ParseCase{{}, {}, {}, {}}, ParseCase{{"-platform", "offscreen"}, {}, {}, {}},
        ParseCase{{"--start-recording"}, "start-recording", {}, {}},
        ParseCase{{"--stop-recording", "-platform", "offscreen"}, "stop-recording", {}, {}},
        ParseCase{{"--toggle-recording"}, "toggle-recording", {}, {}},
        ParseCase{{"--open-meeting", "abc-1_2"}, "open-meeting", "abc-1_2", {}},
        ParseCase{{"--open-meeting=abc"}, "open-meeting", "abc", {}},
        ParseCase{{"--open-meeting"}, {}, {}, QStringLiteral("--open-meeting needs a meeting id")},
        ParseCase{{"--open-meeting", "../record"}, {}, {}, QStringLiteral("not a meeting id")},
        ParseCase{{"--open-meeting", "a/b"}, {}, {}, QStringLiteral("not a meeting id")},
        ParseCase{{"--open-meeting", "x?y"}, {}, {}, QStringLiteral("not a meeting id")},
        ParseCase{{"--open-meeting", "a b"}, {}, {}, QStringLiteral("not a meeting id")},
        ParseCase{{"--open-meeting="}, {}, {}, QStringLiteral("not a meeting id")},
        ParseCase{
            {"--start-recording", "--stop-recording"}, {}, {}, QStringLiteral("one command at a time")}));

// The real program, with no keyring: no session, so every recording command is refused with the
// reason, by a running instance and by a start that becomes the instance.
class ProgramCommandTest : public ::testing::Test
{
protected:
    // Config, runtime and home all lie in the temporary folder. Processes started with this
    // environment share them, so that a later start can find the first one.
    void SetUp() override
    {
        for (const char* sub : {"config", "runtime", "home"})
            ASSERT_TRUE(QDir(dir.path()).mkpath(QLatin1String(sub)));
        // The XDG specification wants the runtime folder open to its owner alone, while mkpath()
        // leaves the mode to the umask.
        QFile::setPermissions(dir.filePath(QStringLiteral("runtime")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.filePath(QStringLiteral("runtime")));
        environment.insert(QStringLiteral("HOME"), dir.filePath(QStringLiteral("home")));
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                           QStringLiteral("unix:path=/nonexistent/bus"));
        environment.insert(QStringLiteral("VORLEN_BENCH_FIRST_FRAME"), QStringLiteral("1"));
        environment.remove(QStringLiteral("VORLEN_BENCH_PAINTED"));
    }
    ~ProgramCommandTest() override
    {
        // A test that fails midway returns with the program still running. It is killed and waited
        // for here, before the members, the temporary folder among them, are destroyed.
        if (first.state() != QProcess::NotRunning) {
            first.kill();
            first.waitForFinished(30000);
        }
    }
    void start(QProcess& process, const QStringList& arguments)
    {
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(VORLEN_HOST_PATH), arguments);
        ASSERT_TRUE(process.waitForStarted(30000));
    }
    struct Outcome
    {
        int exitCode = -1;
        QByteArray out;
        QByteArray err;
    };
    Outcome run(const QStringList& arguments)
    {
        QProcess process;
        start(process, arguments);
        Outcome outcome;
        // A process that did not start or ran too long keeps the exit code -1, and a crash gives
        // the same below. The tests expect 1 or 2, so neither can pass.
        if (!process.waitForFinished(180000))
            return outcome;
        outcome.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        outcome.out = process.readAllStandardOutput();
        outcome.err = process.readAllStandardError();
        return outcome;
    }
    static bool waitForLine(QProcess& process, QByteArray& seen, const QByteArray& line)
    {
        // Whole lines are compared, across reads: "first-fr" and "ame" arriving apart still join
        // up in seen. The caller keeps seen between calls, so a line that came along with an
        // earlier one is found without reading again. waitForReadyRead() is false when the time
        // runs out or the process has ended.
        while (!seen.split('\n').contains(line)) {
            if (!process.waitForReadyRead(60000))
                return false;
            seen += process.readAllStandardOutput();
        }
        return true;
    }

    QTemporaryDir dir;
    QProcessEnvironment environment;
    QProcess first;
};

TEST_F(ProgramCommandTest, WithNoInstanceTheStartBecomesVorlenAndAnswersOnceRestored)
{
    // waitForLine() reads standard output, while the refusal goes to standard error, so the two
    // are merged for this process.
    first.setProcessChannelMode(QProcess::MergedChannels);
    start(first, {QStringLiteral("--start-recording")});
    QByteArray seen;
    ASSERT_TRUE(waitForLine(first, seen, "first-frame")) << seen.constData();
    ASSERT_TRUE(waitForLine(first, seen, "vorlen: not signed in")) << seen.constData();
    EXPECT_EQ(first.state(), QProcess::Running) << "the start stays as the one Vorlen";

    // Now it is the running instance that answers.
    const Outcome stopped = run({QStringLiteral("--stop-recording")});
    EXPECT_EQ(stopped.exitCode, 1);
    EXPECT_EQ(stopped.err, "vorlen: not signed in\n");
    EXPECT_TRUE(stopped.out.isEmpty());
}

TEST_F(ProgramCommandTest, ARunningInstanceAnswersEveryCommandWithItsReason)
{
    start(first, {});
    QByteArray seen;
    ASSERT_TRUE(waitForLine(first, seen, "first-frame")) << seen.constData();

    for (const char* command : {"--start-recording", "--stop-recording", "--toggle-recording"}) {
        const Outcome outcome = run({QLatin1String(command)});
        EXPECT_EQ(outcome.exitCode, 1) << command;
        EXPECT_EQ(outcome.err, "vorlen: not signed in\n") << command;
    }
    const Outcome open = run({QStringLiteral("--open-meeting"), QStringLiteral("m1")});
    EXPECT_EQ(open.exitCode, 1);
    EXPECT_EQ(open.err, "vorlen: not signed in\n");

    // Refused before anything is handed over.
    const Outcome bad = run({QStringLiteral("--open-meeting"), QStringLiteral("../../record")});
    // Exit code 2 marks a command line that the new process rejects by itself, against 1 for a
    // command that Vorlen refuses.
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_EQ(bad.err, "vorlen: not a meeting id\n");
    EXPECT_EQ(first.state(), QProcess::Running);
}

} // namespace
} // namespace vorlen
