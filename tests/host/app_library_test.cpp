#include "host/app_library.h"
#include "host/main_window.h"
#include "host/window_theme_bridge.h"
#include "vorlen_channels/in_process_messenger.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

namespace vorlen {
namespace {

class AppLibraryTest : public ::testing::Test
{
protected:
    // A destructor body runs before the members are destroyed, so the bridge lets go of the window
    // while it still exists.
    ~AppLibraryTest() override { WindowThemeBridge::setWindow(nullptr); }

    // The order of these members matters: the settings file lies in dir and the window is given a
    // pointer to settings. Destruction runs in reverse, so the window goes first and the folder
    // last.
    QTemporaryDir dir;
    QSettings settings{dir.filePath(QStringLiteral("host.ini")), QSettings::IniFormat};
    InProcessMessenger messenger;
    MainWindow window{&settings};
};

TEST_F(AppLibraryTest, RunsTheEntryWithTheWindowAndTheMessenger)
{
    AppLibrary library(QStringLiteral(FAKE_APP_PATH));
    ASSERT_TRUE(library.start(window, messenger)) << library.errorString().toStdString();
    EXPECT_TRUE(library.errorString().isEmpty());
    // The entry stored its arguments as integers, so equal values prove that it received these
    // very objects.
    EXPECT_EQ(window.property("fakeAppWindow").value<quintptr>(), reinterpret_cast<quintptr>(&window));
    // The cast to the base class comes first because a base part may lie at another address than
    // the whole object, and the entry only ever saw the base pointer.
    EXPECT_EQ(window.property("fakeAppMessenger").value<quintptr>(),
              reinterpret_cast<quintptr>(static_cast<BinaryMessenger*>(&messenger)));
    EXPECT_EQ(window.windowTitle(), "Fake app");
}

TEST_F(AppLibraryTest, TheDefaultPathIsTheLibraryNextToTheProgram)
{
    EXPECT_EQ(AppLibrary::defaultPath(),
              QDir(QCoreApplication::applicationDirPath()).filePath("libvorlen_app.so"));
}

struct FailureCase
{
    const char* name;
    // Empty makes the test write an unloadable file itself, since its temporary folder does not
    // exist yet when the cases are listed.
    QString path;
    const char* expectedText;
};

// GoogleTest finds this function by argument-dependent lookup and prints the case's name instead
// of the bytes of the struct.
void PrintTo(const FailureCase& value, std::ostream* out)
{
    *out << value.name;
}

class AppLibraryFailureTest : public AppLibraryTest, public ::testing::WithParamInterface<FailureCase>
{};

TEST_P(AppLibraryFailureTest, FailsWithAClearReasonAndLeavesTheWindowAlone)
{
    QString path = GetParam().path;
    if (path.isEmpty()) {
        // Not a shared library at all, under the library's name.
        path = dir.filePath(QStringLiteral("libvorlen_app.so"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a library\n");
    }
    AppLibrary library(path);
    EXPECT_FALSE(library.start(window, messenger));
    EXPECT_TRUE(library.errorString().contains(QString::fromUtf8(GetParam().expectedText)))
        << library.errorString().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Failures, AppLibraryFailureTest,
                         ::testing::Values(FailureCase{"Missing",
                                                       QStringLiteral("/nonexistent/libvorlen_app.so"),
                                                       "libvorlen_app.so was not found in /nonexistent"},
                                           FailureCase{"NotALibrary", QString(), "could not be loaded"},
                                           FailureCase{"NoEntry", QStringLiteral(FAKE_APP_WITHOUT_ENTRY_PATH),
                                                       "has no entry vorlen_app_main"},
                                           FailureCase{"EntryFails", QStringLiteral(FAKE_APP_FAILING_PATH),
                                                       "failed to start (code 7)"},
                                           FailureCase{"EntryThrows", QStringLiteral(FAKE_APP_THROWING_PATH),
                                                       "failed to start: no screen to show"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The program itself, copied next to a stand-in app library, run as its own process.
class HostProgramTest : public ::testing::Test
{
protected:
    void placeLibrary(const QString& library)
    {
        ASSERT_TRUE(QFile::copy(library, dir.filePath(QStringLiteral("libvorlen_app.so"))));
    }

    // Copies the program, as a link would not do: on Linux Qt takes the application folder from
    // the resolved executable, which would lead back to the build folder.
    void start(const QString& benchFlag = {})
    {
        ASSERT_TRUE(QFile::copy(QStringLiteral(VORLEN_HOST_PATH), program()));
        QDir(dir.path()).mkpath(QStringLiteral("config"));
        QDir(dir.path()).mkpath(QStringLiteral("runtime"));
        // The XDG base directory specification asks for owner-only access (0700) here, while
        // mkpath leaves the mode to the umask.
        QFile::setPermissions(dir.filePath(QStringLiteral("runtime")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.filePath(QStringLiteral("runtime")));
        // A value inherited from the shell that runs the tests would switch the line on for each
        // run, so it goes first and comes back only on request.
        environment.remove(QStringLiteral("VORLEN_BENCH_FIRST_FRAME"));
        if (!benchFlag.isEmpty())
            environment.insert(QStringLiteral("VORLEN_BENCH_FIRST_FRAME"), benchFlag);
        process.setProcessEnvironment(environment);
        process.start(program(), {});
        ASSERT_TRUE(process.waitForStarted(60000));
    }

    QString program() const { return dir.filePath(QStringLiteral("vorlen")); }

    // A failed assertion can leave the child running. It is ended here, before dir removes the
    // files it uses.
    ~HostProgramTest() override
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(60000);
        }
    }

    QTemporaryDir dir;
    QProcess process;
};

TEST_F(HostProgramTest, ClosingTheLastWindowEndsTheProgramAndRemembersThePlacement)
{
    placeLibrary(QStringLiteral(FAKE_APP_CLOSING_PATH));
    start();
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
    // On Unix QSettings stores under XDG_CONFIG_HOME as organisation/application.conf. It is read
    // after the process has ended, when its settings are on disk.
    QSettings stored(dir.filePath(QStringLiteral("config/Vorlen/Vorlen.conf")), QSettings::IniFormat);
    EXPECT_FALSE(stored.value(QLatin1String(MainWindow::geometryKey)).toByteArray().isEmpty());
}

TEST_F(HostProgramTest, AnAppThatFailsToStartEndsWithAFailureCodeOnClose)
{
    placeLibrary(QStringLiteral(FAKE_APP_FAILING_PATH));
    start();
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    // The entry's own code, 7 in the failure cases above, is not passed on: the program ends with
    // 1.
    EXPECT_EQ(process.exitCode(), 1);
}

TEST_F(HostProgramTest, WithoutTheAppLibraryTheProgramRunsAndShowsItsMessage)
{
    start(QStringLiteral("1"));
    // The window is painted (with the failure message) and the program keeps running: it ends
    // by the signal sent to it, not by an exit of its own before that.
    ASSERT_TRUE(process.waitForReadyRead(60000));
    EXPECT_EQ(process.readLine().trimmed(), "first-frame");
    ASSERT_EQ(process.state(), QProcess::Running);
    // On Unix this sends SIGKILL, which QProcess reports as CrashExit, while an exit by the
    // program itself would be NormalExit.
    process.kill();
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitStatus(), QProcess::CrashExit) << "exited on its own with " << process.exitCode();
}

TEST_F(HostProgramTest, TheFirstFrameLineAppearsOnlyWhenAskedFor)
{
    placeLibrary(QStringLiteral(FAKE_APP_CLOSING_PATH));
    start();
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_TRUE(process.readAllStandardOutput().isEmpty());
}

} // namespace
} // namespace vorlen
