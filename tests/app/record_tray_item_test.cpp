// The tray as a desktop's tray host sees it: the whole app in a child program on an X server
// (Xvfb), its session bus a private one where a stand-in StatusNotifierWatcher runs. The item
// registers there, its tooltip and icon are read as a host reads them, and its menu is clicked
// through com.canonical.dbusmenu as a host does when a person picks an entry.

#include "fake_status_notifier_watcher.h"
#include "private_bus.h"
#include "record_test_fixture.h"
#include "vorlen_media/private_recording_files.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUuid>
#include <functional>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace vorlen::test {
namespace {

using nlohmann::json;

// Runs the app as a child process on an X server and talks to its tray item from outside, over
// D-Bus. The suite shares one Xvfb, while each test has its own bus, watcher and temporary folder.
// startApp() has to come first: it prepares the server, launches the child and stores the
// registered item's bus name in m_item, which itemProperty(), menu() and click() address. The
// effects are then read back from the item's properties, the lines the child prints, the recorded
// files and the server's meeting list.
const QString kItemInterface = QStringLiteral("org.kde.StatusNotifierItem");

// What click() needs of an entry: the id to send back and whether it may be picked. The maps key
// entries by label, so of two entries with the same label the one read last remains.
struct MenuEntry
{
    int id = 0;
    bool enabled = true;
};

// One (ia{sv}av) of a dbusmenu layout, with its children, into `entries` by label.
void readLayout(const QDBusArgument& argument, QMap<QString, MenuEntry>& entries)
{
    int id = 0;
    QVariantMap properties;
    QList<QVariant> children;
    // The argument works as a cursor: fields come out in the order of the signature, and each
    // begin call needs its end call before the next field can be read.
    argument.beginStructure();
    argument >> id >> properties;
    argument.beginArray();
    // Each child arrives wrapped in a variant. The children are only collected here, because the
    // surrounding structure has to be read to its end first; the recursion comes afterwards.
    while (!argument.atEnd()) {
        QDBusVariant child;
        argument >> child;
        children << child.variant();
    }
    argument.endArray();
    argument.endStructure();
    const QString label = properties.value(QStringLiteral("label")).toString();
    // Entries without a label, such as separators, are left out, but their children are still
    // visited. The menu protocol omits properties that have their default value, so a missing
    // "enabled" means true.
    if (!label.isEmpty())
        entries.insert(label, {id, properties.value(QStringLiteral("enabled"), true).toBool()});
    for (const QVariant& child : children)
        readLayout(child.value<QDBusArgument>(), entries);
}

class TrayItemTest : public RecordScreenTest
{
protected:
    static void SetUpTestSuite()
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        ASSERT_FALSE(xvfb.isEmpty()) << "Xvfb is not installed (package xvfb)";
        s_xvfb = new QProcess;
        // With -displayfd 1 the X server picks a free display number itself and prints it on
        // standard output, so parallel runs do not collide on a fixed number.
        s_xvfb->start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                             QStringLiteral("0"), QStringLiteral("1280x800x24"), QStringLiteral("-nolisten"),
                             QStringLiteral("tcp")});
        ASSERT_TRUE(s_xvfb->waitForStarted(60000));
        // Waits for a whole line, not just some bytes. The loop also ends when Xvfb exits or stays
        // silent for a minute; with nothing read, s_display is a bare ":" of size 1 and the
        // assertion below fails. An answer of 99 gives ":99".
        while (!s_xvfb->canReadLine() && s_xvfb->waitForReadyRead(60000)) {
        }
        s_display = QStringLiteral(":") + QString::fromLatin1(s_xvfb->readLine().trimmed());
        ASSERT_GT(s_display.size(), 1) << "Xvfb named no display";
    }

    static void TearDownTestSuite()
    {
        // Null when setup stopped at a missing Xvfb; the teardown runs in that case too.
        if (!s_xvfb)
            return;
        s_xvfb->terminate();
        if (!s_xvfb->waitForFinished(60000))
            s_xvfb->kill();
        delete s_xvfb;
        s_xvfb = nullptr;
    }

    // Both initialisers use m_bus, so it must stay declared before m_watcher and m_connection. Qt
    // keeps connections in a process-wide table by name and hands out the existing one for a known
    // name; the random suffix keeps a test from getting another test's bus.
    TrayItemTest()
        : m_watcher(m_bus.address()),
          m_connection(m_bus.connect(QStringLiteral("tray-host-") +
                                     QUuid::createUuid().toString(QUuid::WithoutBraces)))
    {}

    ~TrayItemTest() override
    {
        // A test that failed midway leaves the app running. It is ended before the members are
        // destroyed, because it still uses the bus and the temporary folder.
        if (m_probe.state() != QProcess::NotRunning) {
            m_probe.kill();
            m_probe.waitForFinished(60000);
        }
        // Qt would keep the named connection in its table even after m_connection is gone.
        QDBusConnection::disconnectFromBus(m_connection.name());
    }

    // The app for a new user with one listed meeting, on the X server and the private bus.
    void startApp()
    {
        ASSERT_TRUE(m_bus.isRunning());
        ASSERT_NE(m_watcher.watcher(), nullptr);
        m_userToken = m_server.signUp("tray@example.test");
        const auto created = m_server.call(
            "POST", "/v1/meetings", m_userToken,
            json{{"displayName", "Planning"}, {"includeCamera", false}, {"includeSystemAudio", false}});
        ASSERT_LT(created.status, 300) << created.raw;
        // Puts the listed meeting in the ready state, so that a status of "recording" seen later
        // belongs to the take under test.
        const auto processed =
            m_server.call("POST", "/__test/process/" + created.body["id"].get<std::string>() + "/complete",
                          m_userToken, json{{"status", "ready"}});
        ASSERT_LT(processed.status, 300) << processed.raw;
        const std::string me = m_server.call("GET", "/v1/auth/me", m_userToken).raw;

        const QString runtime = m_runtime.filePath(QStringLiteral("run"));
        QDir().mkpath(runtime);
        // mkpath() follows the umask, while a runtime directory has to be open to its owner alone
        // (mode 0700).
        QFile::setPermissions(runtime,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // The child inherits this process's environment except for the changes below.
        // recordedBytes() resolves the recordings folder in this process, so whatever decides that
        // folder has to stay the same in the child.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), s_display);
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_runtime.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_bus.address());
        environment.remove(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"));
        m_probe.setProcessEnvironment(environment);
        // Standard output carries the lines waitForLine() reads; standard error stays apart and is
        // shown when the app does not get ready.
        m_probe.setProcessChannelMode(QProcess::SeparateChannels);
        m_probe.start(QStringLiteral(VORLEN_KEYBOARD_PROBE),
                      {QStringLiteral("http://127.0.0.1:%1").arg(m_server.port())});
        ASSERT_TRUE(m_probe.waitForStarted(60000));
        // Hands over the token and the raw answer about the user, each ended by a newline; closing
        // the channel then gives the child its end of input.
        m_probe.write(QByteArray::fromStdString(m_userToken + "\n" + me + "\n"));
        m_probe.closeWriteChannel();
        ASSERT_TRUE(waitForLine([](const QString& line) { return line == u"ready"; }))
            << m_probe.readAllStandardError().toStdString();
        ASSERT_TRUE(waitUntil([&] { return !m_watcher.watcher()->firstItemService().isEmpty(); }, 60000))
            << "the tray's item never registered";
        m_item = m_watcher.watcher()->firstItemService();
    }

    // Reads the child's output until a line satisfies `wanted`. Lines are used up as they are
    // read, so a later call sees only what follows the match; false on timeout or when the child
    // has ended.
    bool waitForLine(const std::function<bool(const QString&)>& wanted, int timeoutMs = 60000)
    {
        QDeadlineTimer deadline(timeoutMs);
        while (true) {
            while (m_probe.canReadLine()) {
                const QString line = QString::fromUtf8(m_probe.readLine()).trimmed();
                m_lines << line;
                if (wanted(line))
                    return true;
            }
            // Checked only after the buffer is drained, so lines printed just before the timeout
            // or the exit still count.
            if (deadline.hasExpired() || m_probe.state() == QProcess::NotRunning)
                return false;
            // The remaining time may have reached 0 since the check above, and a negative value
            // would make Qt wait without limit; at least 1 ms is used.
            m_probe.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
        }
    }

    // Reads one property through the standard D-Bus Properties interface. An error reply or 30
    // seconds of silence gives an invalid variant, which callers turn into an empty result.
    // Blocking here works because the app answers from its own process.
    QVariant itemProperty(const QString& name) const
    {
        QDBusMessage get = QDBusMessage::createMethodCall(m_item, QStringLiteral("/StatusNotifierItem"),
                                                          QStringLiteral("org.freedesktop.DBus.Properties"),
                                                          QStringLiteral("Get"));
        get << kItemInterface << name;
        const QDBusMessage reply = m_connection.call(get, QDBus::Block, 30000);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return {};
        return reply.arguments().constFirst().value<QDBusVariant>().variant();
    }

    // The tooltip's title and text as a host shows them, joined by a newline when both are set.
    QString toolTip() const
    {
        const QVariant value = itemProperty(QStringLiteral("ToolTip"));
        if (!value.canConvert<QDBusArgument>())
            return {};
        // The const matters: on a non-const QDBusArgument, beginStructure() and beginArray() pick
        // the overloads that write instead of read.
        const QDBusArgument argument = value.value<QDBusArgument>();
        QString iconName, title, text;
        argument.beginStructure();
        // The icon name and the pixmaps are not used, but title and text come after them and can
        // only be reached by reading past them.
        argument >> iconName;
        argument.beginArray();
        while (!argument.atEnd()) {
            int width = 0, height = 0;
            QByteArray pixels;
            argument.beginStructure();
            argument >> width >> height >> pixels;
            argument.endStructure();
        }
        argument.endArray();
        argument >> title >> text;
        argument.endStructure();
        return text.isEmpty() ? title : title.isEmpty() ? text : title + u'\n' + text;
    }

    // The pixels of every size the item offers, joined into one array. It serves only to compare
    // icons: sizes are dropped, and a failed read gives an empty array.
    QByteArray iconPixels() const
    {
        const QVariant value = itemProperty(QStringLiteral("IconPixmap"));
        if (!value.canConvert<QDBusArgument>())
            return {};
        const QDBusArgument argument = value.value<QDBusArgument>();
        QByteArray all;
        argument.beginArray();
        while (!argument.atEnd()) {
            int width = 0, height = 0;
            QByteArray pixels;
            argument.beginStructure();
            argument >> width >> height >> pixels;
            argument.endStructure();
            all += pixels;
        }
        argument.endArray();
        return all;
    }

    QString menuPath() const { return itemProperty(QStringLiteral("Menu")).value<QDBusObjectPath>().path(); }

    QMap<QString, MenuEntry> menu() const
    {
        QDBusMessage call = QDBusMessage::createMethodCall(
            m_item, menuPath(), QStringLiteral("com.canonical.dbusmenu"), QStringLiteral("GetLayout"));
        // Parent 0 is the root, depth -1 asks for the whole tree, and the empty list asks for all
        // properties. The reply holds a revision number and then the layout, hence the check for
        // two arguments.
        call << 0 << -1 << QStringList();
        const QDBusMessage reply = m_connection.call(call, QDBus::Block, 30000);
        QMap<QString, MenuEntry> entries;
        if (reply.type() == QDBusMessage::ReplyMessage && reply.arguments().size() == 2)
            readLayout(reply.arguments().at(1).value<QDBusArgument>(), entries);
        return entries;
    }

    // Picks the entry labelled `label` as a host does on a person's click; false when the menu
    // has no such entry, or it is disabled.
    bool click(const QString& label) const
    {
        const QMap<QString, MenuEntry> entries = menu();
        if (!entries.contains(label) || !entries.value(label).enabled)
            return false;
        QDBusMessage event = QDBusMessage::createMethodCall(
            m_item, menuPath(), QStringLiteral("com.canonical.dbusmenu"), QStringLiteral("Event"));
        // The types have to match the protocol's signature: the event data is a variant and the
        // timestamp an unsigned integer, hence QDBusVariant and 0u. True means the app answered,
        // not that the action is done, so tests wait for its effect.
        event << entries.value(label).id << QStringLiteral("clicked") << QVariant::fromValue(QDBusVariant(0))
              << 0u;
        return m_connection.call(event, QDBus::Block, 30000).type() == QDBusMessage::ReplyMessage;
    }

    // What the app wrote to its private recordings folder so far.
    static qint64 recordedBytes()
    {
        // A folder that does not exist yet counts as 0, so this can be polled from the start. At
        // 88200 bytes a second, the 600000 bytes the test waits for are about 6.8 seconds of
        // microphone alone, and less when other files grow too.
        qint64 total = 0;
        QDirIterator files(privateRecordingsFolder(), QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext())
            total += QFileInfo(files.next()).size();
        return total;
    }

    json meetings() const { return m_server.call("GET", "/v1/meetings", m_userToken).body; }

    static QProcess* s_xvfb;
    static QString s_display;
    PrivateBus m_bus;
    StatusNotifierWatcherHost m_watcher;
    QDBusConnection m_connection;
    QTemporaryDir m_runtime;
    QProcess m_probe;
    QStringList m_lines;
    std::string m_userToken;
    QString m_item;
};

QProcess* TrayItemTest::s_xvfb = nullptr;
QString TrayItemTest::s_display;

TEST_F(TrayItemTest, RegistersAndItsMenuStartsPausesStopsAndQuits)
{
    startApp();
    // An ASSERT inside startApp() returns only from that function, so the test has to stop itself
    // here.
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(toolTip(), "Vorlen");
    const QByteArray idleIcon = iconPixels();
    EXPECT_FALSE(idleIcon.isEmpty());
    const QMap<QString, MenuEntry> idleMenu = menu();
    for (const char* label : {"Start recording", "Pause", "Stop meeting", "Open Vorlen", "Quit"})
        EXPECT_TRUE(idleMenu.contains(QString::fromUtf8(label))) << label;
    EXPECT_TRUE(idleMenu.value(QStringLiteral("Start recording")).enabled);
    EXPECT_FALSE(idleMenu.value(QStringLiteral("Stop meeting")).enabled);

    ASSERT_TRUE(click(QStringLiteral("Start recording")));
    ASSERT_TRUE(waitUntil([&] { return toolTip() == "Vorlen: recording"; }, 60000))
        << toolTip().toStdString();
    // Reading up to this line also uses up any earlier "location /", so the wait for home after
    // the stop matches only a line printed later than this one.
    EXPECT_TRUE(waitForLine([](const QString& line) { return line.startsWith(u"location /record"); }));
    EXPECT_NE(iconPixels(), idleIcon);
    EXPECT_FALSE(menu().value(QStringLiteral("Start recording")).enabled);

    // The microphone really records before the take is paused, and for more than the second
    // below which a take is discarded at stop (with or without the meeting audio's bytes).
    ASSERT_TRUE(waitUntil([&] { return recordedBytes() > 600000; }, 60000)) << recordedBytes();

    ASSERT_TRUE(click(QStringLiteral("Pause")));
    ASSERT_TRUE(waitUntil([&] { return toolTip() == "Vorlen: recording paused"; }, 60000))
        << toolTip().toStdString();
    // click() looks entries up by label, so this also shows that "Pause" was renamed while paused.
    ASSERT_TRUE(click(QStringLiteral("Resume")));
    ASSERT_TRUE(waitUntil([&] { return toolTip() == "Vorlen: recording"; }, 60000))
        << toolTip().toStdString();

    ASSERT_TRUE(click(QStringLiteral("Stop meeting")));
    ASSERT_TRUE(waitUntil([&] { return toolTip() == "Vorlen"; }, 60000)) << toolTip().toStdString();
    EXPECT_EQ(iconPixels(), idleIcon);
    // The take the tray started is finished as from the screen's own Stop: a second meeting on
    // the server, past recording, and the app back home.
    EXPECT_TRUE(waitForLine([](const QString& line) { return line == u"location /"; }));
    ASSERT_TRUE(waitUntil(
        [&] {
            // Two entries are the meeting made in startApp() and the take. The upload goes on
            // after the tooltip is idle again, so the list is polled until neither is still
            // recording.
            const json list = meetings();
            if (!list.is_array() || list.size() != 2)
                return false;
            for (const json& item : list) {
                if (item.value("status", "") == "recording")
                    return false;
            }
            return true;
        },
        60000))
        << meetings().dump();
    EXPECT_EQ(m_probe.state(), QProcess::Running);

    // With nothing recording, Quit ends the app at once (perhaps before its answer to the click
    // leaves, so only the end counts).
    ASSERT_TRUE(menu().contains(QStringLiteral("Quit")));
    click(QStringLiteral("Quit"));
    ASSERT_TRUE(m_probe.waitForFinished(60000));
    EXPECT_EQ(m_probe.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(m_probe.exitCode(), 0);
}

} // namespace
} // namespace vorlen::test
