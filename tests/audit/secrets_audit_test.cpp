// No secret of a whole session (sign-up with its code, Google sign-in through a browser, sign-in
// with a password, a recording uploaded and processed, its review, a restart) is left anywhere
// but in the Secret Service: not in the app's folders, settings, temporary files or logs, not on
// the command line or in the environment of the app or of any process it started.

#include "app_test_fixture.h"
#include "audio_test_support.h"
#include "browser_launcher.h"
#include "host_audio_fixture.h"
#include "run_task.h"
#include "secret_scanner.h"
#include "traffic_relay.h"
#include "vorlen_client/account/app_profile_drawer.h"
#include "vorlen_client/app_router.h"
#include "vorlen_client/app_settings_providers.h"
#include "vorlen_client/framework/provider_container.h"
#include "vorlen_client/framework/router/router.h"
#include "vorlen_client/providers/api_client_provider.h"
#include "vorlen_client/providers/auth_controller.h"
#include "vorlen_client/providers/auth_providers.h"
#include "vorlen_client/screens/record/views/record_meeting_footer.h"
#include "vorlen_client/screens/home/home_screen.h"
#include "vorlen_client/screens/record/record_providers.h"
#include "vorlen_client/screens/record/record_screen.h"
#include "vorlen_client/screens/record/record_screen_state.h"
#include "vorlen_client/screens/record_settings.h"
#include "vorlen_client/screens/review/review_screen.h"
#include "vorlen_client/services/session/session_storage.h"
#include "vorlen_client/shell/desktop_app_shell.h"
#include "vorlen_client/vorlen_app.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QSettings>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QUrl>
#include <cstdio>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace vorlen::test {
namespace {

// Plays one user's session through the app and then searches for its secrets wherever the app
// could have left them. PrivateEnvironment first redirects the home folder, standard error and the
// keyring. The app then talks to the server through a relay, and the tokens, poll states and codes
// to look for are taken from the recorded traffic. Process views are taken while the session runs
// but searched at the end, when all these values are known. randomHex() supplies the random part
// of the password, so that a match cannot be chance.
QByteArray randomHex(int bytes)
{
    QByteArray raw(bytes, '\0');
    for (char& c : raw)
        c = char(QRandomGenerator::global()->bounded(256));
    return raw.toHex();
}

// Everything Qt reports while the app runs: a log the app could write a secret to.
QByteArray& messageLog()
{
    // Built on first use, so the message handler can append to it no matter how early it is
    // called.
    static QByteArray log;
    return log;
}

// The handler in place before the fixture's own: keepMessage() passes messages on to it, and the
// fixture's destructor puts it back.
QtMessageHandler g_previousHandler = nullptr;

void keepMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // The formatted text is kept, with whatever the message pattern adds, since that is what a log
    // would contain.
    messageLog() += qFormatLogMessage(type, context, message).toUtf8() + '\n';
    if (g_previousHandler)
        g_previousHandler(type, context, message);
}

// Folders of the app's own (home with its XDG folders, temporary folder), standard error going
// to a file, and a Secret Service of its own: made before the server starts, so that the server
// and every child get them too. The keyring's storage lies outside the scanned folders.
class PrivateEnvironment
{
protected:
    PrivateEnvironment()
    {
        // The error log lies beside home and tmp, not inside them, so the folder scans do not
        // reach it; the test scans it by name.
        m_home = m_root.filePath(QStringLiteral("home"));
        m_tmp = m_root.filePath(QStringLiteral("tmp"));
        m_keyring = m_root.filePath(QStringLiteral("keyring"));
        m_stderrLog = m_root.filePath(QStringLiteral("stderr.log"));
        for (const QString& dir : {m_home, m_tmp})
            QDir().mkpath(dir);
        setVariable("HOME", m_home);
        // The XDG folders get their usual places below the new home. Inherited values would take
        // precedence over HOME and lead the app out of the scanned folder.
        setVariable("XDG_CONFIG_HOME", m_home + QStringLiteral("/.config"));
        setVariable("XDG_DATA_HOME", m_home + QStringLiteral("/.local/share"));
        setVariable("XDG_CACHE_HOME", m_home + QStringLiteral("/.cache"));
        setVariable("XDG_STATE_HOME", m_home + QStringLiteral("/.local/state"));

        QProcess keyring;
        keyring.start(QStringLiteral(VORLEN_KEYRING_FIXTURE), {QStringLiteral("start"), m_keyring});
        // ASSERT macros cannot be used in a constructor, so the outcome is kept for the test to
        // check as its first step.
        m_keyringStarted = keyring.waitForFinished(60000) && keyring.exitCode() == 0;

        // Text still in the stream's buffer belongs to the old target and has to go there before
        // the descriptor changes.
        std::fflush(stderr);
        // Descriptor 2 itself is replaced, not just the C stream, so the file also gets what
        // libraries and children that inherit the descriptor write. The duplicate keeps the old
        // target for the destructor.
        m_savedStderr = ::dup(STDERR_FILENO);
        // O_CLOEXEC concerns this descriptor alone. The copy made by dup2() does not carry the
        // flag, so child processes can inherit it.
        const int log = ::open(QFile::encodeName(m_stderrLog).constData(),
                               O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ::dup2(log, STDERR_FILENO);
        ::close(log);
    }

    ~PrivateEnvironment()
    {
        // Undoes the constructor's steps in reverse order: standard error, then the keyring, then
        // the variables.
        std::fflush(stderr);
        ::dup2(m_savedStderr, STDERR_FILENO);
        ::close(m_savedStderr);
        // The keyring is stopped while the private variables still hold and before m_root, which
        // contains its storage, is removed with the other members.
        QProcess keyring;
        keyring.start(QStringLiteral(VORLEN_KEYRING_FIXTURE), {QStringLiteral("stop"), m_keyring});
        keyring.waitForFinished(60000);
        // Goes from the newest entry to the oldest, because a name set twice has two entries. If a
        // variable went from x to 1 and then to 2, the entries hold x and 1; writing 1 first and x
        // last brings back the original.
        for (auto it = m_saved.crbegin(); it != m_saved.crend(); ++it) {
            if (it->second.isNull())
                qunsetenv(it->first.constData());
            else
                qputenv(it->first.constData(), it->second);
        }
    }

    void setVariable(const char* name, const QString& value)
    {
        // A null array stands for a variable that was not set, so that the destructor removes it
        // instead of leaving it empty.
        m_saved.append({name, qEnvironmentVariableIsSet(name) ? qgetenv(name) : QByteArray()});
        qputenv(name, QFile::encodeName(value));
    }

    QTemporaryDir m_root;
    QString m_home;
    QString m_tmp;
    QString m_keyring;
    QString m_stderrLog;
    bool m_keyringStarted = false;
    int m_savedStderr = -1;
    QList<std::pair<QByteArray, QByteArray>> m_saved;
};

// What crossed the wire, by kind.
struct WireSecrets
{
    // Sets, because the same token crosses the wire with one request after another, and searching
    // for it once is enough.
    QSet<QByteArray> tokens;
    QSet<QByteArray> pollStates;
    QSet<QByteArray> codes;
};

// Adds the first capture group of each match. Latin-1 maps each byte to one character and back, so
// audio data in the traffic cannot upset the decoding, and a value comes out with the bytes it had
// on the wire.
void collect(const QByteArray& traffic, const QString& pattern, QSet<QByteArray>& into)
{
    const QRegularExpression expression(pattern);
    auto matches = expression.globalMatch(QString::fromLatin1(traffic));
    while (matches.hasNext())
        into.insert(matches.next().captured(1).toLatin1());
}

WireSecrets secretsOf(const TrafficRelay& relay)
{
    WireSecrets found;
    // Tokens are taken from both directions: from the header the app sends and from the JSON field
    // the server returns. Both end up in one set, so a token seen in both places counts once.
    collect(relay.sent(), QStringLiteral(R"re(Authorization: Bearer ([0-9A-Za-z._~+/=-]+))re"), found.tokens);
    collect(relay.received(), QStringLiteral(R"re("token"\s*:\s*"([^"]+)")re"), found.tokens);
    collect(relay.received(), QStringLiteral(R"re("state"\s*:\s*"([^"]+)")re"), found.pollStates);
    // The capture stops at an ampersand or white space, so "?state=ab12&x=1" gives "ab12".
    collect(relay.sent(), QStringLiteral(R"re([?&]state=([^&\s]+))re"), found.pollStates);
    collect(relay.sent(), QStringLiteral(R"re("code"\s*:\s*"([^"]+)")re"), found.codes);
    return found;
}

// The order of the base classes matters. PrivateEnvironment is built first, so that AppTest
// already starts with the private variables, and it is destroyed last, after AppTest has finished
// with them.
class SecretsAuditTest : protected PrivateEnvironment, public AppTest
{
protected:
    // The relay needs the server's port, which is known here because the AppTest base is complete
    // before the members are built. The 8 random bytes become 16 hex digits in place of %1. The
    // space, ampersand, percent and equals signs around them make the URL-encoded password differ
    // from the plain one, so that both forms are put to the test.
    SecretsAuditTest()
        : m_password(QStringLiteral("Audit pw&%1%=").arg(QString::fromLatin1(randomHex(8)))),
          m_relay(quint16(m_server.port())),
          m_browser(QStringLiteral(VORLEN_AUDIT_BROWSER), QString::fromLatin1(kGoogleEmail))
    {

        // Points the app at the bus in the private keyring's folder, so its calls to the Secret
        // Service do not reach the desktop's own.
        setVariable("DBUS_SESSION_BUS_ADDRESS",
                    QStringLiteral("unix:path=") + m_keyring + QStringLiteral("/bus"));
        // Children that detach from the app stay in its tree, where the scan finds them.
        prctl(PR_SET_CHILD_SUBREAPER, 1);
        // The log is static and would otherwise still hold the messages of an earlier test in the
        // same process.
        messageLog().clear();
        g_previousHandler = qInstallMessageHandler(keepMessage);
        m_micPlayer = std::make_unique<SinkPlayer>(recordingToneFile(), QStringLiteral("micsink"));
        m_speakerPlayer = std::make_unique<SinkPlayer>(recordingToneFile(), QStringLiteral("spk"));
        // After the server and the test's own tone: their files stay out of the app's temporary
        // folder.
        setVariable("TMPDIR", m_tmp);
    }

    ~SecretsAuditTest() override
    {
        // The app goes first, while the message handler is still installed, so what it reports
        // during shutdown is recorded too.
        m_app.reset();
        m_micPlayer.reset();
        m_speakerPlayer.reset();
        qInstallMessageHandler(g_previousHandler);
        prctl(PR_SET_CHILD_SUBREAPER, 0);
    }

    static constexpr const char* kEmail = "audit@example.test";
    static constexpr const char* kGoogleEmail = "audit@gmail.test";

    // The app as main() builds it, but talking to the server through the relay.
    void startApp()
    {
        // A new container for each start means that no provider state carries over from the
        // previous app. The restart step depends on this to show that the session was read from
        // storage.
        auto container = std::make_unique<ProviderContainer>();
        const QString baseUrl = QStringLiteral("http://127.0.0.1:%1").arg(m_relay.port());
        // The override is made before the app is built, so the app's first request already goes
        // through the relay.
        container->overrideWith(apiBaseUrlProvider, [baseUrl](ProviderContainer&) {
            return std::make_unique<StateProvider<QString>>(baseUrl);
        });
        container->read(hostMessengerProvider).set(&hostAudioMessenger());
        m_app = std::make_unique<VorlenApp>(std::move(container), &hostAudioMessenger());
        m_app->resize(1200, 800);
        m_app->show();
        ASSERT_TRUE(waitUntil([&] { return m_app->isReady(); }, 60000));
    }

    ProviderContainer& container() { return m_app->container(); }
    Router& router() { return container().read(appRouterProvider).router(); }
    QWidget* page() { return router().currentPage(); }
    std::optional<QString> token() { return container().read(authTokenProvider).value(); }

    template <typename T> T* find(const char* name)
    {
        // Only the current page is searched, so a widget of the same name elsewhere is not picked
        // up. Without a page the result is null, which fill() and press() report as a failure.
        return page() ? page()->findChild<T*>(QString::fromLatin1(name)) : nullptr;
    }
    void fill(const char* name, const QString& text)
    {
        auto* input = find<QLineEdit>(name);
        ASSERT_NE(input, nullptr) << name;
        input->setText(text);
    }
    void press(const char* name)
    {
        auto* button = find<QAbstractButton>(name);
        ASSERT_NE(button, nullptr) << name;
        button->click();
    }
    bool atHomeSignedIn()
    {
        // All three are checked because they need not change at the same moment: a token alone
        // does not mean that the home page is showing.
        return token() && router().location() == QStringLiteral("/") &&
               dynamic_cast<HomeScreen*>(page()) != nullptr;
    }

    void signOut()
    {
        auto* home = dynamic_cast<HomeScreen*>(page());
        ASSERT_NE(home, nullptr);
        home->shell()->openEndDrawer();
        auto* drawer = dynamic_cast<AppProfileDrawer*>(home->shell()->endDrawer());
        ASSERT_NE(drawer, nullptr);
        // The drawer can be open before its content exists, so the button is looked up only after
        // this wait.
        ASSERT_TRUE(waitUntil([&] { return drawer->content() != nullptr; }));
        auto* logOut = drawer->findChild<QAbstractButton*>(QStringLiteral("drawerLogOut"));
        ASSERT_NE(logOut, nullptr);
        logOut->click();
        ASSERT_TRUE(
            waitUntil([&] { return !token() && router().location() == QStringLiteral("/login"); }, 60000))
            << router().location().toStdString();
    }

    // The process tree as it is now; scanned once every secret is known.
    void snapshotProcesses(const QString& moment)
    {
        // Entries in /proc vanish with their process, so a short-lived child can only be read
        // while it runs.
        m_snapshots.append({moment, SecretScanner::processTree(getpid())});
    }

    QString m_password;
    TrafficRelay m_relay;
    BrowserLauncher m_browser;
    std::unique_ptr<SinkPlayer> m_micPlayer;
    std::unique_ptr<SinkPlayer> m_speakerPlayer;
    std::unique_ptr<VorlenApp> m_app;
    // Each entry pairs the name of a moment with the process views read then; the name is passed
    // to the scanner with them.
    QList<std::pair<QString, QList<ProcessView>>> m_snapshots;
};

TEST_F(SecretsAuditTest, AWholeSessionLeavesNoSecretOutsideTheSecretService)
{
    ASSERT_TRUE(m_keyringStarted) << "the private Secret Service did not start";
    QStringList sessionTokens; // as the app held them, to check what the wire gave

    // Sign up, with the code from the e-mail.
    startApp();
    ASSERT_EQ(router().location(), QStringLiteral("/login"));
    press("switchModeButton");
    fill("nameInput", QStringLiteral("Audit User"));
    fill("emailInput", QString::fromLatin1(kEmail));
    fill("passwordInput", m_password);
    press("submitButton");
    ASSERT_TRUE(waitUntil(
        [&] { return page() && page()->objectName() == QStringLiteral("verifyEmailScreen"); }, 60000))
        << router().location().toStdString();
    std::string code;
    // The assignment inside the condition keeps the code for the form and for the check against
    // the traffic. An empty string means that no code has been recorded yet.
    ASSERT_TRUE(waitUntil([&] { return !(code = m_server.lastCodeFor(kEmail)).empty(); }, 60000));
    fill("codeInput", QString::fromStdString(code));
    press("verifyButton");
    ASSERT_TRUE(waitUntil([&] { return atHomeSignedIn(); }, 60000)) << router().location().toStdString();
    // atHomeSignedIn() has just required a token, so the optional holds a value here.
    sessionTokens << *token();
    snapshotProcesses(QStringLiteral("signed up"));
    signOut();

    // Google sign-in: the browser is a child of the app while the app polls.
    container().read(authControllerProvider).setGooglePolling(50ms, 2400);
    press("googleButton");
    // The browser program prints a line and then blocks on its input. This keeps the sign-in open
    // while the process views below are read, with the address still on its command line.
    ASSERT_TRUE(waitUntil([&] { return m_browser.browserWaits(); }, 60000))
        << m_browser.opened().join(QLatin1Char(' ')).toStdString();
    snapshotProcesses(QStringLiteral("browser open"));
    m_browser.proceed();
    ASSERT_TRUE(waitUntil([&] { return m_browser.browser()->state() == QProcess::NotRunning; }, 60000));
    // The program returns 0 only after its consent was posted and accepted; the failures before
    // that have exit codes of their own.
    ASSERT_EQ(m_browser.browser()->exitCode(), 0)
        << m_browser.browser()->readAllStandardError().toStdString();
    ASSERT_TRUE(waitUntil([&] { return atHomeSignedIn(); }, 150000)) << router().location().toStdString();
    sessionTokens << *token();
    signOut();

    // Sign in with the password.
    fill("emailInput", QString::fromLatin1(kEmail));
    fill("passwordInput", m_password);
    press("submitButton");
    ASSERT_TRUE(waitUntil([&] { return atHomeSignedIn(); }, 60000)) << router().location().toStdString();
    // This third session stays signed in. It is used for the review and must come back after the
    // restart.
    const QString finalToken = *token();
    sessionTokens << finalToken;
    // A choice the app keeps in its settings file, so that there is one to look into.
    container().read(themeModeProvider).setThemeMode(ThemeMode::dark);

    // Record microphone and system audio, stop: upload and processing.
    router().push(QStringLiteral("/record"), RecordSettings{QStringLiteral("Audit sync"), std::nullopt, false,
                                                            /*includeSystemAudio=*/true});
    auto* screen = dynamic_cast<RecordScreen*>(page());
    ASSERT_NE(screen, nullptr) << router().location().toStdString();
    RecordScreenState* state = screen->state();
    // The start signal is sent only once the screen says that it can start.
    ASSERT_TRUE(waitUntil([&] { return state->canStart(); }, 60000)) << state->footerStatus().toStdString();
    emit screen->footer()->startRequested();
    // Both paths are required, so that the session really includes a microphone and a system audio
    // recording.
    ASSERT_TRUE(waitUntil(
        [&] { return state->isRecording() && state->micPath() && state->systemAudioPath(); }, 60000))
        << state->footerStatus().toStdString();
    // Copied while the screen is showing, because the id is still needed after the app has left
    // the page.
    const QString meetingId = *state->activeMeetingId();
    // The wait also ends when the recording stops by itself, so the next check reports that at
    // once instead of after the full timeout.
    ASSERT_TRUE(waitUntil([&] { return state->elapsedMs() >= 2000 || !state->isRecording(); }, 62000));
    ASSERT_TRUE(state->isRecording()) << state->footerStatus().toStdString();
    const QString mic = *state->micPath();
    // At least 44 + 88200 = 88244 bytes have to be on disk, so the snapshot and the upload deal
    // with a file that has content.
    ASSERT_TRUE(waitUntil([&] { return QFileInfo(mic).size() >= 44 + 88200; }, 60000));
    snapshotProcesses(QStringLiteral("recording"));
    emit screen->footer()->stopRequested();
    ASSERT_TRUE(waitUntil([&] { return router().location() == QStringLiteral("/"); }, 120000));

    // Review the meeting once the server has processed it.
    std::string status;
    ASSERT_TRUE(waitUntil(
        [&] {
            // This request goes through m_server and not through the app, so it tells the server's
            // state independently of what the app shows.
            status = m_server.call("GET", "/v1/meetings/" + meetingId.toStdString(), finalToken.toStdString())
                         .body["meeting"]
                         .value("status", "");
            // An empty status counts as no answer yet. Any status other than the two unfinished
            // ones ends the wait, so failed processing reaches the check below without using up
            // the three minutes.
            return status != "recording" && status != "processing" && !status.empty();
        },
        180000))
        << status;
    EXPECT_EQ(status, "ready");
    router().push(QStringLiteral("/review/") + meetingId);
    auto* review = dynamic_cast<ReviewScreen*>(page());
    ASSERT_NE(review, nullptr) << router().location().toStdString();
    ASSERT_TRUE(waitUntil([&] { return review->bodyPages()->currentIndex() == 2; }, 60000));

    // A new start restores the session from the Secret Service, and only from there.
    m_app.reset();
    startApp();
    ASSERT_TRUE(waitUntil([&] { return atHomeSignedIn(); }, 60000)) << router().location().toStdString();
    // No sign-in took place after the restart, so an equal token can only come from what the
    // previous app stored. The next line reads the storage directly to confirm it.
    EXPECT_EQ(token(), finalToken);
    EXPECT_EQ(runTask(SessionStorage().read()), finalToken);
    const QString settingsFile = QSettings().fileName();
    // The app is destroyed before the search, so that whatever it writes on shutdown is already
    // there to be found.
    m_app.reset();

    // Every secret that crossed the wire, and what the user typed.
    const WireSecrets wire = secretsOf(m_relay);
    // Checks the relay itself: if it had missed a session, the search would look for too few
    // secrets and pass for the wrong reason.
    for (const QString& held : sessionTokens)
        EXPECT_TRUE(wire.tokens.contains(held.toLatin1())) << "the relay saw every session";
    // Sign-up, Google and password sign-in each gave a session, so at least three tokens are
    // expected; the restart reuses the last one.
    EXPECT_GE(wire.tokens.size(), 3);
    EXPECT_FALSE(wire.pollStates.isEmpty());
    EXPECT_TRUE(wire.codes.contains(QByteArray::fromStdString(code)));
    SecretScanner scanner;
    // One counter runs through all three kinds: after three tokens, the first poll state is number
    // 4. The sets have no order, so a number does not tell when a value was used.
    int n = 0;
    for (const QByteArray& value : wire.tokens)
        scanner.addSecret(QStringLiteral("session token %1").arg(++n), value);
    for (const QByteArray& value : wire.pollStates)
        scanner.addSecret(QStringLiteral("Google poll state %1").arg(++n), value);
    for (const QByteArray& value : wire.codes)
        scanner.addCode(QStringLiteral("verification code %1").arg(++n), value);
    scanner.addSecret(QStringLiteral("password"), m_password.toUtf8());

    // Where the app keeps things, logs and talks to other processes.
    ASSERT_TRUE(settingsFile.startsWith(m_home)) << settingsFile.toStdString();
    // The theme choice made earlier has to have produced this file. Without it the folder scan
    // could come up empty simply because the app kept its settings elsewhere.
    ASSERT_TRUE(QFileInfo::exists(settingsFile)) << settingsFile.toStdString();
    scanner.scanFolder(m_home);
    scanner.scanFolder(m_tmp);
    scanner.scanFile(settingsFile);
    scanner.scanFile(settingsPath());
    // Standard error still goes to the log file, so buffered text is written out before that file
    // is read.
    std::fflush(stderr);
    scanner.scanFile(m_stderrLog);
    scanner.scanBytes(QStringLiteral("Qt messages"), messageLog());
    for (const auto& [moment, processes] : m_snapshots)
        scanner.scanProcesses(processes, moment);
    // The app is gone by now. This last view covers the test process itself and the children still
    // running below it.
    scanner.scanProcesses(SecretScanner::processTree(getpid()), QStringLiteral("at the end"));

    EXPECT_TRUE(scanner.hits().isEmpty()) << scanner.hitTexts().join(QLatin1Char('\n')).toStdString();
    // A scan that found no files would report no hits either, so a minimum number of files is
    // required as well.
    EXPECT_GT(scanner.filesScanned(), 3);
    // Printed on success too, to show how much was searched. It uses standard output because
    // standard error is still redirected. The casts match %lld whatever the width of Qt's size
    // type.
    std::printf("[ audit    ] %lld session tokens, %lld poll states, %lld codes and the password: %d forms\n"
                "[ audit    ] %d files, %lld bytes: %s\n"
                "[ audit    ] Qt messages: %lld bytes; %d process views: %s\n"
                "[ audit    ] %d hits\n",
                static_cast<long long>(wire.tokens.size()), static_cast<long long>(wire.pollStates.size()),
                static_cast<long long>(wire.codes.size()), scanner.secretCount(), scanner.filesScanned(),
                static_cast<long long>(scanner.bytesScanned()),
                qPrintable(scanner.filesSeen().join(QStringLiteral(", "))),
                static_cast<long long>(messageLog().size()), scanner.processesScanned(),
                qPrintable(scanner.processesSeen().join(QStringLiteral(", "))), int(scanner.hits().size()));
}

} // namespace
} // namespace vorlen::test
