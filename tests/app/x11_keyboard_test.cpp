// The app in a real window on an X server with a window manager (Xvfb and openbox), driven with
// real key presses (xdotool), as a person at the keyboard drives it. The window runs in a child
// program (the keyboard probe) that reports where the focus goes.

#include "app_test_fixture.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace vorlen::test {
namespace {

using nlohmann::json;

// Checks keyboard navigation in a real window through the lines the probe prints: "ready", "focus"
// with an object name, and "location" with a route. The suite starts Xvfb, learns its display name
// and only then starts openbox, because displayEnvironment() needs that name. Each test calls
// openHome(), which fills a new account, starts the probe and makes its window active, and then
// sends keys through xdotool. press() and tabUntil() turn the reported focus changes into object
// names to compare. program() gives an empty path for a tool that is not installed, which the
// suite setup reports as a failure.
QString program(const char* name)
{
    return QStandardPaths::findExecutable(QString::fromLatin1(name));
}

class X11KeyboardTest : public AppTest
{
protected:
    static void SetUpTestSuite()
    {
        const QString xvfb = program("Xvfb");
        ASSERT_FALSE(xvfb.isEmpty()) << "Xvfb is not installed (package xvfb)";
        ASSERT_FALSE(program("openbox").isEmpty()) << "openbox is not installed (package openbox)";
        ASSERT_FALSE(program("xdotool").isEmpty()) << "xdotool is not installed (package xdotool)";
        s_xvfb = new QProcess;
        // With -displayfd 1 the server picks a free display number itself and writes it to its
        // standard output, so runs side by side do not fight over a fixed number.
        s_xvfb->start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                             QStringLiteral("0"), QStringLiteral("1400x900x24"), QStringLiteral("-nolisten"),
                             QStringLiteral("tcp")});
        ASSERT_TRUE(s_xvfb->waitForStarted(60000));
        // Output may arrive in pieces, so this repeats until a whole line is there. A timeout or
        // an ended server also leaves the loop, and the size check below catches the missing
        // number.
        while (!s_xvfb->canReadLine() && s_xvfb->waitForReadyRead(60000)) {
        }
        s_display = QStringLiteral(":") + QString::fromLatin1(s_xvfb->readLine().trimmed());
        // A display number 99 gives ":99", three characters; no answer leaves just ":", one
        // character, and fails.
        ASSERT_GT(s_display.size(), 1) << "Xvfb named no display";
        s_windowManager = new QProcess;
        s_windowManager->setProcessEnvironment(displayEnvironment());
        s_windowManager->start(program("openbox"), {QStringLiteral("--sm-disable")});
        ASSERT_TRUE(s_windowManager->waitForStarted(60000));
    }

    static void TearDownTestSuite()
    {
        // The window manager is a client of the X server, so it is stopped first. Entries can
        // still be null when setup ended at an early assertion.
        for (QProcess** process : {&s_windowManager, &s_xvfb}) {
            if (!*process)
                continue;
            (*process)->terminate();
            // terminate() lets the process shut down by itself; it is killed only if it is still
            // there after a minute.
            if (!(*process)->waitForFinished(60000))
                (*process)->kill();
            delete *process;
            *process = nullptr;
        }
    }

    // Usable only once s_display is set. openbox, xdotool and the probe all start from this
    // environment, so they meet on the same server.
    static QProcessEnvironment displayEnvironment()
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), s_display);
        // Forces Qt's X11 backend, also when the tests are run from a Wayland session.
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        // An inherited value would switch on Qt's accessibility support, and the result would then
        // depend on who runs the tests.
        environment.remove(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"));
        return environment;
    }

    ~X11KeyboardTest() override
    {
        // No test asks the probe to quit, so it is normally still running here. It has to end
        // before the folders it uses are removed with m_runtime.
        if (m_probe.state() != QProcess::NotRunning) {
            m_probe.kill();
            m_probe.waitForFinished(60000);
        }
    }

    // Signs a new user up with `meetings` meetings and top-level folders named `folders`, and opens
    // the app's window for them.
    void openHome(int meetings, const std::vector<std::string>& folders = {})
    {
        const std::string token = m_server.signUp("keys@example.test");
        for (const std::string& folder : folders) {
            const auto reply =
                m_server.call("POST", "/v1/folders", token, json{{"name", folder}, {"parentId", nullptr}});
            ASSERT_LT(reply.status, 300) << reply.raw;
        }
        for (int i = 0; i < meetings; ++i) {
            // Names count from 1: two meetings become "Planning 1" and "Planning 2".
            const auto reply = m_server.call("POST", "/v1/meetings", token,
                                             json{{"displayName", "Planning " + std::to_string(i + 1)},
                                                  {"includeCamera", false},
                                                  {"includeSystemAudio", false}});
            ASSERT_LT(reply.status, 300) << reply.raw;
            const std::string id = reply.body["id"].get<std::string>();
            // Processed to the end at once by the server's test hook: a listed meeting.
            const auto processed = m_server.call("POST", "/__test/process/" + id + "/complete", token,
                                                 json{{"status", "ready"}});
            ASSERT_LT(processed.status, 300) << processed.raw;
            // Kept in the order of creation, so a test can tell from a location which meeting was
            // opened.
            m_meetingIds << QString::fromStdString(id);
        }
        const std::string me = m_server.call("GET", "/v1/auth/me", token).raw;
        QDir().mkpath(m_runtime.filePath(QStringLiteral("run")));
        QFile::setPermissions(m_runtime.filePath(QStringLiteral("run")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QProcessEnvironment environment = displayEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.filePath(QStringLiteral("run")));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_runtime.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                           QStringLiteral("unix:path=/nonexistent/vorlen-test-bus"));
        m_probe.setProcessEnvironment(environment);
        m_probe.setProcessChannelMode(QProcess::SeparateChannels);
        m_probe.start(QStringLiteral(VORLEN_KEYBOARD_PROBE),
                      {QStringLiteral("http://127.0.0.1:%1").arg(m_server.port())});
        ASSERT_TRUE(m_probe.waitForStarted(60000));
        // The probe is given the session on its standard input: the token on one line, the raw
        // account reply on the next, then the end of input. Neither value may contain a line
        // break.
        m_probe.write(QByteArray::fromStdString(token + "\n" + me + "\n"));
        m_probe.closeWriteChannel();
        ASSERT_TRUE(waitForLine([](const QString& line) { return line == u"ready"; }))
            << m_probe.readAllStandardError().toStdString();

        // The window manager gives the window the input focus, as it does when a person clicks it.
        // Only the mapped window: Qt's hidden client leader window has the same process id.
        const QString window =
            xdotool({QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
                     QStringLiteral("--pid"), QString::number(m_probe.processId())})
                .section(u'\n', 0, 0);
        // The search can print several ids, one per line, and the first is taken. An empty result
        // means that no visible window of the probe was found.
        ASSERT_FALSE(window.isEmpty());
        QDeadlineTimer deadline(60000);
        bool active = false;
        // One activation request may come too early for a window that has just been mapped, so
        // request and check are repeated until the window is reported as active. Key presses go to
        // the focused window, so no test may send one before that.
        while (!active && !deadline.hasExpired()) {
            xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
            active = xdotool({QStringLiteral("getactivewindow")}) == window;
        }
        ASSERT_TRUE(active) << "the window manager never made the window active";
    }

    // Waits for the command to end before returning, so that key presses reach the server in the
    // order in which they are written.
    QString xdotool(const QStringList& arguments)
    {
        QProcess tool;
        tool.setProcessEnvironment(displayEnvironment());
        tool.start(program("xdotool"), arguments);
        EXPECT_TRUE(tool.waitForFinished(60000));
        return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
    }

    // Reads the probe's lines until one satisfies `wanted`; every line read is kept in m_lines.
    bool waitForLine(const std::function<bool(const QString&)>& wanted, int timeoutMs = 60000)
    {
        QDeadlineTimer deadline(timeoutMs);
        while (true) {
            // The buffer is emptied before the probe's state is checked, so lines printed just
            // before it ended are still seen. Reading stops at the match; later lines wait for the
            // next call.
            while (m_probe.canReadLine()) {
                const QString line = QString::fromUtf8(m_probe.readLine()).trimmed();
                m_lines << line;
                if (wanted(line))
                    return true;
            }
            if (deadline.hasExpired() || m_probe.state() == QProcess::NotRunning)
                return false;
            m_probe.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
        }
    }

    // Presses a key and returns the object name of the widget the focus went to.
    QString press(const char* key)
    {
        // The next focus line read after the key counts as its effect, so focus lines from earlier
        // steps should have been read by then.
        xdotool({QStringLiteral("key"), QString::fromLatin1(key)});
        // A key that does not move the focus prints no focus line, which shows only as a timeout.
        // Ten seconds instead of the usual minute keep that case short, and it gives an empty
        // name.
        if (!waitForLine([](const QString& line) { return line.startsWith(u"focus "); }, 10000))
            return {};
        // The matching line is the last one stored. Dropping its first six characters turns "focus
        // trashRow" into "trashRow".
        return m_lines.last().mid(6);
    }

    // Tabs from where the focus is until `name` has the focus; the stops passed, in order.
    QStringList tabUntil(const QString& name, int limit = 60)
    {
        QStringList stops;
        // The limit ends the walk when the name never comes up, since Tab can go round the window
        // for ever. When the name is reached, it is the last entry, which is what callers check.
        while (stops.size() < limit) {
            const QString stop = press("Tab");
            if (stop.isEmpty())
                break; // the focus stayed where it was
            stops << stop;
            if (stop == name)
                break;
        }
        return stops;
    }

    static QProcess* s_xvfb;
    static QProcess* s_windowManager;
    static QString s_display;
    QTemporaryDir m_runtime;
    QProcess m_probe;
    QStringList m_lines;
    QStringList m_meetingIds;
};

QProcess* X11KeyboardTest::s_xvfb = nullptr;
QProcess* X11KeyboardTest::s_windowManager = nullptr;
QString X11KeyboardTest::s_display;

TEST_F(X11KeyboardTest, TabFromTheMeetingListReachesStartMeetingBeforeTheSidebar)
{
    openHome(2);
    const QStringList toList = tabUntil(QStringLiteral("meetingListView"));
    ASSERT_EQ(toList.last(), u"meetingListView") << toList.join(u", ").toStdString();
    // The button should be the very next stop. Up to three are collected, so that a failure shows
    // what came in between.
    const QStringList onward = tabUntil(QStringLiteral("startMeetingButton"), 3);
    EXPECT_EQ(onward, QStringList{QStringLiteral("startMeetingButton")})
        << "after the list: " << onward.join(u", ").toStdString();
    // And back again with Shift+Tab.
    EXPECT_EQ(press("shift+Tab"), u"meetingListView");
}

TEST_F(X11KeyboardTest, ReturnOnTheFocusedMeetingOpensIt)
{
    openHome(1);
    const QStringList toList = tabUntil(QStringLiteral("meetingListView"));
    ASSERT_EQ(toList.last(), u"meetingListView") << toList.join(u", ").toStdString();
    // Sent without press(), which would wait for a focus line; what counts here is the change of
    // location.
    xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    const QString id = m_meetingIds.first();
    ASSERT_TRUE(waitForLine([&](const QString& line) {
        return line.startsWith(u"location ") && line.endsWith(id);
    })) << m_lines.join(u" | ").toStdString();
}

TEST_F(X11KeyboardTest, TabWalksTheFoldersAsShownBeforeTrashAndTheRecentMeetings)
{
    openHome(1, {"Projects", "Team"});
    const QStringList stops = tabUntil(QStringLiteral("recentMeetingRow"));
    const auto at = [&](const QString& name, qsizetype from = 0) { return stops.indexOf(name, from); };
    const qsizetype all = at(QStringLiteral("allMeetingsRow"));
    // indexOf() gives -1 for a missing row, so this has to hold before the list is cut at that
    // position.
    ASSERT_GE(all, 0) << stops.join(u", ").toStdString();
    // Each of the two folders adds a row and its menu button, so seven stops are expected: 1 + 2 x
    // 2 + 1 + 1.
    const QStringList expected = {QStringLiteral("allMeetingsRow"),   QStringLiteral("folderRow"),
                                  QStringLiteral("folderMenuButton"), QStringLiteral("folderRow"),
                                  QStringLiteral("folderMenuButton"), QStringLiteral("trashRow"),
                                  QStringLiteral("recentMeetingRow")};
    QStringList walked = stops.mid(all);
    // A name without an underscore is left whole by the cut, so it can be applied to each stop
    // alike.
    for (QString& stop : walked)
        stop = stop.section(u'_', 0, 0); // a folder row's name ends in its folder's id
    EXPECT_EQ(walked, expected) << stops.join(u", ").toStdString();
}

} // namespace
} // namespace vorlen::test
