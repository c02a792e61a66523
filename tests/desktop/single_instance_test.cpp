/*
 * Checks that starts sharing one folder settle on a single running instance, first with
 * SingleInstance objects and then with the real program. A start claims a role; the primary must
 * then listen, and its event loop answers later claims. A claim that needs an answer therefore
 * runs on another thread while the test's thread keeps its loop turning. The tests of the program
 * start it twice in an environment of temporary folders and follow it through the lines it prints.
 */
#include "host/single_instance.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <cstring>
#include <future>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace vorlen {
namespace {

using Role = SingleInstance::Role;

class SingleInstanceTest : public ::testing::Test
{
protected:
    // Not created here, so a claim finds it missing unless the test has prepared it with a
    // leftover or with certain permissions.
    QString folder() const { return dir.filePath(QStringLiteral("instance")); }

    // A later start, on a thread of its own: it waits for the answer that this thread's event
    // loop gives.
    Role claimFromAnotherStart(const QByteArray& token)
    {
        // The token is copied into the thread. Capturing `this` holds because the function does
        // not return before the thread is done.
        auto later =
            std::async(std::launch::async, [this, token] { return SingleInstance(folder()).claim(token); });
        // The zero wait only looks; qWait runs the event loop in between. A plain get() would
        // block the very thread that has to answer the claim.
        while (later.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
            QTest::qWait(10);
        return later.get();
    }

    QTemporaryDir dir;
};

TEST_F(SingleInstanceTest, ALaterStartHandsItsTokenToTheRunningOne)
{
    SingleInstance first(folder());
    ASSERT_EQ(first.claim("first-token"), Role::primary);
    first.listen();
    QSignalSpy requests(&first, &SingleInstance::activationRequested);

    EXPECT_EQ(claimFromAnotherStart("token-of-the-second"), Role::secondary);
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0][0].toByteArray(), "token-of-the-second");
    // A token cannot smuggle a second request in.
    EXPECT_EQ(claimFromAnotherStart("a\nactivate b"), Role::secondary);
    // One request for each start: the line break is taken out of the token, so "a\nactivate b"
    // arrives whole as "aactivate b".
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[1][0].toByteArray(), "aactivate b");
    EXPECT_EQ(QFileInfo(folder()).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);
}

TEST_F(SingleInstanceTest, TheNextStartAfterTheFirstEndedIsTheOneInstance)
{
    {
        // The inner scope destroys the first instance before the next one claims, which has to
        // free whatever made it primary.
        SingleInstance first(folder());
        ASSERT_EQ(first.claim({}), Role::primary);
    }
    SingleInstance next(folder());
    EXPECT_EQ(next.claim({}), Role::primary);
}

TEST_F(SingleInstanceTest, ASocketLeftByACrashedInstanceIsReplaced)
{
    ASSERT_TRUE(QDir().mkpath(folder()));
    // mkpath leaves the mode to the umask. With owner-only bits the socket file is the one
    // obstacle, since a folder that others may write into gives Role::alone.
    QFile::setPermissions(folder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // What a killed instance leaves: the socket file, no listener, no lock.
    const int leftover = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(QDir(folder()).filePath(QStringLiteral("instance.socket")));
    std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
    // bind creates the socket file, and closing the descriptor does not remove it. With no listen
    // call in between, the path exists but refuses connections.
    ASSERT_EQ(::bind(leftover, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::close(leftover);

    SingleInstance first(folder());
    ASSERT_EQ(first.claim({}), Role::primary);
    first.listen();
    // A secondary here shows that the new instance is reachable at the path the dead socket had
    // taken.
    EXPECT_EQ(claimFromAnotherStart("t"), Role::secondary);
}

// A peer of the same user that connects and sends its request a byte now and then, never ending
// it: the window keeps running, a proper second start is answered meanwhile, and the slow peer is
// dropped at the one deadline of its whole request.
TEST_F(SingleInstanceTest, APeerThatTricklesCannotFreezeTheWindow)
{
    using namespace std::chrono_literals;
    SingleInstance first(folder());
    ASSERT_EQ(first.claim("first"), Role::primary);
    first.listen();
    QSignalSpy requests(&first, &SingleInstance::activationRequested);

    std::promise<void> connected;
    // Written by the slow peer's thread and read by the timer on the test's thread, hence atomic.
    std::atomic<bool> trickling{true};
    const QByteArray socketPath =
        QFile::encodeName(QDir(folder()).filePath(QStringLiteral("instance.socket")));
    // Gives up by itself well after any deadline the instance should set.
    auto trickler = std::async(std::launch::async, [&] {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, socketPath.constData(), std::size_t(socketPath.size()));
        const bool joined = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
        // Set even if connecting failed, so the test cannot hang on the promise. The loop is then
        // skipped and the false result fails the check at the end.
        connected.set_value();
        bool droppedByTheInstance = false;
        const auto giveUp = std::chrono::steady_clock::now() + 12s;
        // One byte goes out every 50 ms. The pointer stops at the last character, so after
        // "activate slow" the "w" is repeated and the request goes on without an end.
        for (const char* piece = "activate slow"; joined && std::chrono::steady_clock::now() < giveUp;) {
            // Without MSG_NOSIGNAL, writing to a connection the instance has closed would raise
            // SIGPIPE and end the whole test program.
            if (::send(fd, piece, 1, MSG_NOSIGNAL) != 1) {
                droppedByTheInstance = true;
                break;
            }
            if (piece[1] != '\0')
                ++piece;
            char answer = 0;
            // A result of 0 means that the other side has closed. With nothing to read,
            // MSG_DONTWAIT returns -1 at once and the trickling goes on.
            if (::recv(fd, &answer, 1, MSG_DONTWAIT) == 0) {
                droppedByTheInstance = true;
                break;
            }
            std::this_thread::sleep_for(50ms);
        }
        ::close(fd);
        trickling = false;
        return droppedByTheInstance;
    });
    connected.get_future().wait();

    int ticksWhileTrickling = 0;
    QTimer timer;
    timer.setInterval(20);
    // The timer fires only while the event loop turns, so the ticks measure how alive the window
    // stayed during the trickle.
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (trickling)
            ++ticksWhileTrickling;
    });
    timer.start();
    // The proper start comes while the slow one is still sending.
    auto second =
        std::async(std::launch::async, [this] { return SingleInstance(folder()).claim("second-token"); });
    // qWaitFor keeps this thread's loop running, which both the answer to the second start and the
    // dropping of the slow peer need.
    ASSERT_TRUE(QTest::qWaitFor([&] { return second.wait_for(0ms) == std::future_status::ready; }, 30000));
    EXPECT_EQ(second.get(), Role::secondary);
    ASSERT_TRUE(QTest::qWaitFor([&] { return trickler.wait_for(0ms) == std::future_status::ready; }, 30000));
    EXPECT_TRUE(trickler.get()) << "the slow peer was kept until it gave up itself";
    // Ten ticks of 20 ms stand for about 200 ms of a running loop.
    EXPECT_GE(ticksWhileTrickling, 10) << "the event loop stood still";
    // The unfinished request must not count: only the proper start's token arrives.
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0][0].toByteArray(), "second-token");
}

TEST_F(SingleInstanceTest, AFolderOthersMayWriteIntoIsNotTrusted)
{
    ASSERT_TRUE(QDir().mkpath(folder()));
    QFile::setPermissions(folder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                        QFile::WriteOther | QFile::ExeOther | QFile::ReadOther);
    SingleInstance first(folder());
    // No other instance exists here, so a private folder would have given Role::primary.
    EXPECT_EQ(first.claim({}), Role::alone);
}

// The real program: a second start raises the first one's window and ends.
class SecondStartTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const char* sub : {"config", "runtime", "home"})
            ASSERT_TRUE(QDir(dir.path()).mkpath(QLatin1String(sub)));
        // The XDG base directory specification wants the runtime folder open to its owner only.
        QFile::setPermissions(dir.filePath(QStringLiteral("runtime")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.filePath(QStringLiteral("runtime")));
        environment.insert(QStringLiteral("HOME"), dir.filePath(QStringLiteral("home")));
        // An address with no bus behind it keeps the program off the session bus of whoever runs
        // the tests.
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                           QStringLiteral("unix:path=/nonexistent/bus"));
        environment.insert(QStringLiteral("VORLEN_BENCH_FIRST_FRAME"), QStringLiteral("1"));
        environment.remove(QStringLiteral("VORLEN_BENCH_PAINTED"));
    }
    // Runs before the members go, so both programs have ended before the folder they use is
    // removed, even after a failed ASSERT.
    ~SecondStartTest() override
    {
        for (QProcess* process : {&first, &second}) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished(30000);
            }
        }
    }
    void start(QProcess& process)
    {
        // The environment is taken over at this moment, so a variable set between two starts
        // reaches only the later program.
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(VORLEN_HOST_PATH), {});
        ASSERT_TRUE(process.waitForStarted(30000));
    }
    // Reads the process's output until `line` or its end.
    static bool waitForLine(QProcess& process, QByteArray& seen, const QByteArray& line)
    {
        // `seen` keeps the output of earlier calls, so a line that came in together with another
        // is found without waiting. The 60 s hold for each read, not for the whole search.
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
    QProcess second;
};

TEST_F(SecondStartTest, TheSecondStartRaisesTheFirstWindowAndEnds)
{
    start(first);
    QByteArray firstOutput;
    // The first program must be up before the second starts, or the two would race for the primary
    // role.
    ASSERT_TRUE(waitForLine(first, firstOutput, "first-frame")) << firstOutput.constData();

    environment.insert(QStringLiteral("XDG_ACTIVATION_TOKEN"), QStringLiteral("token-42"));
    start(second);
    ASSERT_TRUE(second.waitForFinished(60000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_FALSE(second.readAllStandardOutput().contains("first-frame")) << "the second opened no window";

    EXPECT_TRUE(waitForLine(first, firstOutput, "raise-request")) << firstOutput.constData();
    EXPECT_EQ(first.state(), QProcess::Running);
}

} // namespace
} // namespace vorlen
