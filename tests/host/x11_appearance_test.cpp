/*
 * Starts the built host as a separate process and checks which theme variant its window asks for.
 * One X server is started for the whole suite and shared through static members, while a test gets
 * its own temporary directory and host process. The order within a test matters: start the host
 * with a chosen app library, wait for the output line that marks the wanted moment, and then query
 * the server over a second connection.
 */
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <xcb/xcb.h>

namespace vorlen {
namespace {

// The host program on a real X server (Xvfb), with a stand-in app library; the window's
// _GTK_THEME_VARIANT property is read back from the server as a window manager would.
class X11AppearanceTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        // A missing Xvfb fails the suite instead of skipping it.
        ASSERT_FALSE(xvfb.isEmpty()) << "Xvfb is not installed (package xvfb)";
        server = new QProcess;
        // With -displayfd 1 the server picks a free display number itself and writes it to its
        // standard output, so parallel runs do not compete for a fixed number.
        server->start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                             QStringLiteral("0"), QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"),
                             QStringLiteral("tcp")});
        ASSERT_TRUE(server->waitForStarted(60000));
        // Waits for a complete line, since the number may arrive in pieces. The loop also ends
        // when the server exits or stays silent for a minute; display is then just ":", which the
        // size check below rejects. An output of "99" gives ":99".
        while (!server->canReadLine() && server->waitForReadyRead(60000)) {
        }
        display = QStringLiteral(":") + QString::fromLatin1(server->readLine().trimmed());
        ASSERT_GT(display.size(), 1) << "Xvfb named no display";
    }

    static void TearDownTestSuite()
    {
        // Still null when Xvfb was not found, because the teardown runs even after a failed setup.
        if (server) {
            server->terminate();
            if (!server->waitForFinished(60000))
                server->kill();
            delete server;
            server = nullptr;
        }
    }

    // Ends the host before the members are destroyed, so it is no longer running from the
    // temporary directory when that is removed.
    ~X11AppearanceTest() override
    {
        if (host.state() != QProcess::NotRunning) {
            host.kill();
            host.waitForFinished(60000);
        }
    }

    // A failed assertion returns from this function but not from the test. The test then stops at
    // its own waitForLine check, as a host that is not running produces no output.
    void startHost(const QString& appLibrary)
    {
        ASSERT_TRUE(QFile::copy(QStringLiteral(VORLEN_HOST_PATH), dir.filePath(QStringLiteral("vorlen"))));
        // Whichever library is passed in, the copy gets the same name beside the host, so the
        // tests differ in nothing but its contents.
        ASSERT_TRUE(QFile::copy(appLibrary, dir.filePath(QStringLiteral("libvorlen_app.so"))));
        QDir(dir.path()).mkpath(QStringLiteral("config"));
        QDir(dir.path()).mkpath(QStringLiteral("runtime"));
        // The XDG base directory specification requires the runtime directory to be accessible to
        // its owner alone.
        QFile::setPermissions(dir.filePath(QStringLiteral("runtime")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Overrides any platform inherited from the environment, such as offscreen, which would
        // create no X window to inspect.
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("DISPLAY"), display);
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.filePath(QStringLiteral("runtime")));
        environment.insert(QStringLiteral("VORLEN_BENCH_FIRST_FRAME"), QStringLiteral("1"));
        host.setProcessEnvironment(environment);
        host.start(dir.filePath(QStringLiteral("vorlen")), {});
        ASSERT_TRUE(host.waitForStarted(60000));
    }

    // Waits for a line of the host's output; false when the host ends or stays silent.
    bool waitForLine(const QByteArray& line)
    {
        // Lines that do not match are consumed and lost, so markers must be awaited in the order
        // they are printed. The minute's limit starts again whenever new output arrives.
        while (true) {
            while (host.canReadLine()) {
                if (host.readLine().trimmed() == line)
                    return true;
            }
            if (!host.waitForReadyRead(60000))
                return false;
        }
    }

    // The variants that the top-level windows on the server ask for.
    static QList<QByteArray> themeVariants()
    {
        QList<QByteArray> variants;
        xcb_connection_t* connection = xcb_connect(display.toLatin1().constData(), nullptr);
        // xcb_connect returns an object even on failure, and that object must still be released
        // with xcb_disconnect.
        if (xcb_connection_has_error(connection)) {
            xcb_disconnect(connection);
            return variants;
        }
        const QByteArray name("_GTK_THEME_VARIANT");
        // The 1 asks for the atom only if it already exists. XCB_ATOM_NONE therefore means that no
        // client has used the name, and the list stays empty.
        auto* atom = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 1, uint16_t(name.size()), name.constData()), nullptr);
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
        auto* tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, screen->root), nullptr);
        if (atom && atom->atom != XCB_ATOM_NONE && tree) {
            const xcb_window_t* children = xcb_query_tree_children(tree);
            for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
                // The length is counted in 4-byte units, so 64 reads up to 256 bytes. Windows
                // without the property report length zero and are left out.
                auto* property =
                    xcb_get_property_reply(connection,
                                           xcb_get_property(connection, 0, children[i], atom->atom,
                                                            XCB_GET_PROPERTY_TYPE_ANY, 0, 64),
                                           nullptr);
                if (property && xcb_get_property_value_length(property) > 0)
                    variants.append(QByteArray(static_cast<const char*>(xcb_get_property_value(property)),
                                               xcb_get_property_value_length(property)));
                std::free(property);
            }
        }
        // Replies are allocated with malloc by xcb and belong to the caller; free accepts the null
        // ones too.
        std::free(tree);
        std::free(atom);
        xcb_disconnect(connection);
        return variants;
    }

    static inline QProcess* server = nullptr;
    static inline QString display;
    QTemporaryDir dir;
    QProcess host;
};

TEST_F(X11AppearanceTest, TheWindowStartsAskingForTheDarkVariant)
{
    startHost(QStringLiteral(FAKE_APP_PATH));
    ASSERT_TRUE(waitForLine("first-frame"));
    // Comparing the whole list also requires that exactly one top-level window carries the
    // property.
    EXPECT_EQ(themeVariants(), QList<QByteArray>{"dark"});
}

TEST_F(X11AppearanceTest, TheAppsLightThemeReachesTheWindowThroughTheChannel)
{
    startHost(QStringLiteral(FAKE_APP_LIGHT_PATH));
    ASSERT_TRUE(waitForLine("light-applied"));
    EXPECT_EQ(themeVariants(), QList<QByteArray>{"light"});
}

} // namespace
} // namespace vorlen
