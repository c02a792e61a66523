// Vorlen on a Wayland compositor (weston's headless backend): the host program and the whole app
// open native Wayland windows when the session says Wayland. No X display is offered, so a start
// that needed X11 anywhere would fail rather than pass through XWayland.

#include "app_test_fixture.h"
#include "headless_compositor.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace vorlen::test {
namespace {

// Starts real programs against one shared compositor and judges them by the lines they print to
// standard output. The suite starts the compositor once; each test has its own folders and up to
// two child processes, which get their variables from clientEnvironment(). waitForLine() then
// reads a child's output until the expected line appears, the child ends or a minute passes. The
// tests cover the host's first frame, a second start that hands over to the running one, and the
// signed-in app reaching its home screen.
class WaylandWindowTest : public AppTest
{
protected:
    static void SetUpTestSuite()
    {
        s_compositor = new HeadlessCompositor;
        // An empty string means success; any other text is the reason, shown with the failure.
        const QString failure = s_compositor->start();
        ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    }

    static void TearDownTestSuite()
    {
        // The pointer is set before start() can fail, so a compositor that never came up is
        // released here too.
        delete s_compositor;
        s_compositor = nullptr;
    }

    ~WaylandWindowTest() override
    {
        // The host tests end with the first child still running. Children are stopped here, before
        // the process members and the temporary folder they use are destroyed.
        for (QProcess* process : {&m_first, &m_second}) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished(30000);
            }
        }
    }

    // The compositor's client environment with folders of this test's own.
    QProcessEnvironment clientEnvironment()
    {
        for (const char* sub : {"config", "runtime", "home"})
            EXPECT_TRUE(QDir(m_folder.path()).mkpath(QLatin1String(sub)));
        // The XDG Base Directory specification wants the runtime folder open to its owner alone,
        // which is mode 0700.
        QFile::setPermissions(m_folder.filePath(QStringLiteral("runtime")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Wayland clients resolve a relative WAYLAND_DISPLAY against XDG_RUNTIME_DIR. That folder
        // is replaced below, so the compositor's socket has to be named by an absolute path.
        QProcessEnvironment environment = s_compositor->environment();
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_folder.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_folder.filePath(QStringLiteral("runtime")));
        environment.insert(QStringLiteral("HOME"), m_folder.filePath(QStringLiteral("home")));
        // An address that leads nowhere keeps the children off the session bus of whoever runs the
        // tests.
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                           QStringLiteral("unix:path=/nonexistent/vorlen-test-bus"));
        environment.insert(QStringLiteral("VORLEN_BENCH_FIRST_FRAME"), QStringLiteral("1"));
        environment.remove(QStringLiteral("VORLEN_BENCH_PAINTED"));
        return environment;
    }

    // Reads the process's lines until one satisfies `wanted`; every line read is kept in `lines`.
    static bool waitForLine(QProcess& process, QStringList& lines,
                            const std::function<bool(const QString&)>& wanted)
    {
        QDeadlineTimer deadline(60000);
        while (true) {
            // Buffered lines are read before the process state is checked, so a line printed just
            // before the child ended still counts. Lines after the match stay in the buffer for
            // the next call.
            while (process.canReadLine()) {
                lines << QString::fromUtf8(process.readLine()).trimmed();
                if (wanted(lines.last()))
                    return true;
            }
            if (deadline.hasExpired() || process.state() == QProcess::NotRunning)
                return false;
            // The limit is at least 1 ms, because a negative value would mean waiting without end.
            process.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
        }
    }

    static bool is(const QString& line, const char* expected) { return line == QLatin1String(expected); }

    static inline HeadlessCompositor* s_compositor = nullptr;
    QTemporaryDir m_folder;
    QProcess m_first;
    QProcess m_second;
};

TEST_F(WaylandWindowTest, TheHostPaintsItsFirstFrameOnTheCompositor)
{
    m_first.setProcessEnvironment(clientEnvironment());
    // Standard error stays out of the searched lines and can still be quoted when the test fails.
    m_first.setProcessChannelMode(QProcess::SeparateChannels);
    m_first.start(QStringLiteral(VORLEN_HOST_PATH), {});
    ASSERT_TRUE(m_first.waitForStarted(30000));
    QStringList lines;
    EXPECT_TRUE(waitForLine(m_first, lines, [](const QString& line) { return is(line, "first-frame"); }))
        << m_first.readAllStandardError().toStdString();
    EXPECT_EQ(m_first.state(), QProcess::Running);
}

TEST_F(WaylandWindowTest, ALaterStartHandsItsActivationTokenToTheWaylandWindow)
{
    QProcessEnvironment environment = clientEnvironment();
    m_first.setProcessEnvironment(environment);
    m_first.start(QStringLiteral(VORLEN_HOST_PATH), {});
    ASSERT_TRUE(m_first.waitForStarted(30000));
    QStringList lines;
    // Waiting for the first frame settles the first start before the second begins, so it is clear
    // which of the two has to hand over.
    ASSERT_TRUE(waitForLine(m_first, lines, [](const QString& line) { return is(line, "first-frame"); }));

    // Only the token differs between the two environments; both starts see the same home, config
    // and runtime folders.
    environment.insert(QStringLiteral("XDG_ACTIVATION_TOKEN"), QStringLiteral("wayland-token-7"));
    m_second.setProcessEnvironment(environment);
    m_second.start(QStringLiteral(VORLEN_HOST_PATH), {});
    ASSERT_TRUE(m_second.waitForFinished(60000));
    EXPECT_EQ(m_second.exitCode(), 0);
    EXPECT_FALSE(m_second.readAllStandardOutput().contains("first-frame")) << "the second opened a window";
    EXPECT_TRUE(waitForLine(m_first, lines, [](const QString& line) { return is(line, "raise-request"); }));
    EXPECT_EQ(m_first.state(), QProcess::Running) << m_first.readAllStandardError().toStdString();
}

TEST_F(WaylandWindowTest, TheSignedInAppReachesItsHomeScreen)
{
    const std::string token = m_server.signUp("wayland@example.test");
    const auto created = m_server.call("POST", "/v1/meetings", token,
                                       nlohmann::json{{"displayName", "Wayland planning"},
                                                      {"includeCamera", false},
                                                      {"includeSystemAudio", false}});
    ASSERT_LT(created.status, 300) << created.raw;
    const auto processed =
        m_server.call("POST", "/__test/process/" + created.body["id"].get<std::string>() + "/complete", token,
                      nlohmann::json{{"status", "ready"}});
    ASSERT_LT(processed.status, 300) << processed.raw;
    const std::string me = m_server.call("GET", "/v1/auth/me", token).raw;

    m_first.setProcessEnvironment(clientEnvironment());
    m_first.setProcessChannelMode(QProcess::SeparateChannels);
    m_first.start(QStringLiteral(VORLEN_KEYBOARD_PROBE),
                  {QStringLiteral("http://127.0.0.1:%1").arg(m_server.port())});
    ASSERT_TRUE(m_first.waitForStarted(60000));
    m_first.write(QByteArray::fromStdString(token + "\n" + me + "\n"));
    m_first.closeWriteChannel();
    QStringList lines;
    EXPECT_TRUE(waitForLine(m_first, lines, [](const QString& line) { return is(line, "ready"); }))
        << lines.join(u" | ").toStdString() << m_first.readAllStandardError().toStdString();
    // Only lines read up to "ready" are in the list, so the probe has to print its platform before
    // that.
    EXPECT_TRUE(lines.contains(QStringLiteral("platform wayland"))) << lines.join(u" | ").toStdString();
}

} // namespace
} // namespace vorlen::test
