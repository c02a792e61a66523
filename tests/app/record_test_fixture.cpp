/*
 * Runs the app's recording screen in a private environment and watches it from the server's side.
 * The constructor redirects the temporary and data folders, starts a tone in the microphone and
 * speaker sinks, then builds the provider container and signs in. Tests open a screen through the
 * router, and recordFor drives it with the footer's signal until enough time and sound have
 * gathered. Outcomes are read by direct calls to the server, where faults can also be queued
 * beforehand. The container relies on what was set up before it, so the destructor takes it down
 * first.
 */
#include "record_test_fixture.h"

#include "audio_test_support.h"
#include "host_audio_fixture.h"
#include "vorlen_client/app_router.h"
#include "vorlen_client/framework/provider_container.h"
#include "vorlen_client/framework/router/router.h"
#include "vorlen_client/screens/record/meeting_not_finished_dialog.h"
#include "vorlen_client/screens/record/record_providers.h"
#include "vorlen_client/screens/record/record_screen.h"
#include "vorlen_client/screens/record/views/record_meeting_footer.h"
#include "vorlen_client/services/recording/local_recording_retention.h"
#include "vorlen_client/services/recording/upload_compression_provider.h"
#include "vorlen_media/private_recording_files.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QWidget>
#include <regex>

namespace vorlen::test {

RecordScreenTest::RecordScreenTest() : m_oldTmp(qgetenv("TMPDIR")), m_oldData(qgetenv("XDG_DATA_HOME"))
{
    // Made outside this test's own temporary folder, which goes with the test: later tests of the
    // same process play it too.
    const QString tone = recordingToneFile();
    // The folders are redirected before the container is built, so the app starts with directories
    // that belong to this test. The old values were saved in the initializer list.
    qputenv("TMPDIR", m_tmp.path().toLocal8Bit());
    qputenv("XDG_DATA_HOME", m_data.path().toLocal8Bit());
    qputenv("VORLEN_TEST_CAMERA_SOURCE", "videotestsrc is-live=true");
    m_micPlayer = std::make_unique<SinkPlayer>(tone, QStringLiteral("micsink"));
    m_speakerPlayer = std::make_unique<SinkPlayer>(tone, QStringLiteral("spk"));
    m_container = makeContainer();
    m_container->read(hostMessengerProvider).set(&hostAudioMessenger());
    m_token = signIn(*m_container, "recorder@example.test").toStdString();
    // Off by default, since the tests compare uploaded sizes with the recorded WAV files.
    useUploadCompression(false);
}

void RecordScreenTest::useUploadCompression(bool on, AudioEncoderFactory encoder)
{
    const QString path = QDir(m_tmp.path()).filePath(QStringLiteral("upload-settings.ini"));
    // Path and encoder are captured by value because the factory can run after this function has
    // returned.
    m_container->overrideWith(uploadCompressionProvider, [path, on, encoder](ProviderContainer&) {
        auto* settings = new QSettings(path, QSettings::IniFormat);
        auto setting = std::make_unique<UploadCompressionSetting>(settings, encoder);
        // The setting takes the pointer in its constructor, so it can become the parent just
        // afterwards. Qt then deletes the QSettings along with it.
        settings->setParent(setting.get());
        setting->setEnabled(on);
        return setting;
    });
}

RecordScreenTest::~RecordScreenTest()
{
    m_container.reset();
    m_micPlayer.reset();
    m_speakerPlayer.reset();
    // qgetenv gives an empty array for an unset variable, so an empty old value is restored by
    // unsetting.
    const auto restore = [](const char* name, const QByteArray& old) {
        if (old.isEmpty())
            qunsetenv(name);
        else
            qputenv(name, old);
    };
    restore("TMPDIR", m_oldTmp);
    restore("XDG_DATA_HOME", m_oldData);
}

Router& RecordScreenTest::router()
{
    return m_container->read(appRouterProvider).router();
}

// Null while another page is current, for example after a finished recording has gone home.
RecordScreen* RecordScreenTest::currentRecordScreen()
{
    return dynamic_cast<RecordScreen*>(router().currentPage());
}

RecordScreen& RecordScreenTest::openRecord(const QString& location, std::any extra)
{
    Router& r = router();
    r.view()->resize(1100, 760);
    r.view()->show();
    r.push(location, std::move(extra));
    auto* screen = dynamic_cast<RecordScreen*>(r.currentPage());
    EXPECT_NE(screen, nullptr) << "at " << r.location().toStdString();
    return *screen;
}

// RecordSettings takes the camera before the system audio, the reverse of this function's
// parameters. Both are bools, so a swap would compile unnoticed.
RecordScreen& RecordScreenTest::openNewRecording(bool includeSystemAudio, bool includeCamera)
{
    return openRecord(QStringLiteral("/record"), RecordSettings{QStringLiteral("Weekly sync"), std::nullopt,
                                                                includeCamera, includeSystemAudio});
}

bool RecordScreenTest::waitForIdle(RecordScreen& screen)
{
    return waitUntil([&] { return screen.state()->canStart(); }, 60000);
}

// Returns with the recording still running; the caller stops it.
void RecordScreenTest::recordFor(RecordScreen& screen, qint64 elapsedMs)
{
    ASSERT_TRUE(waitForIdle(screen)) << screen.state()->footerStatus().toStdString();
    emit screen.footer()->startRequested();
    ASSERT_TRUE(waitUntil([&] { return screen.state()->isRecording() && screen.state()->micPath(); }, 60000))
        << screen.state()->footerStatus().toStdString();
    // A recording that stops by itself ends the wait as well, so the next check reports it at once
    // instead of after a timeout. For 2000 ms the limit is 62000.
    ASSERT_TRUE(
        waitUntil([&] { return screen.state()->elapsedMs() >= elapsedMs || !screen.state()->isRecording(); },
                  60000 + elapsedMs));
    ASSERT_TRUE(screen.state()->isRecording()) << screen.state()->footerStatus().toStdString();
    const QString mic = *screen.state()->micPath();
    // A second of sound at least, whatever the machine's pace.
    ASSERT_TRUE(waitUntil([&] { return QFile(mic).size() >= 44 + 88200; }, 60000));
}

nlohmann::json RecordScreenTest::serverLog() const
{
    return m_server.call("GET", "/__test/requests").body;
}

// The pattern is searched for, not matched whole: "/process$" finds the request of any meeting,
// while "^/v1/meetings$" needs both anchors to mean the collection alone.
int RecordScreenTest::countRequests(const std::string& method, const std::string& pathPattern) const
{
    const std::regex pattern(pathPattern);
    int count = 0;
    const nlohmann::json log = serverLog();
    for (const auto& request : log["requests"])
        if (request["method"] == method && std::regex_search(request["path"].get<std::string>(), pattern))
            ++count;
    return count;
}

void RecordScreenTest::addFault(const nlohmann::json& fault) const
{
    const auto reply = m_server.call("POST", "/__test/faults", "", fault);
    ASSERT_EQ(reply.status, 201) << reply.raw;
}

nlohmann::json RecordScreenTest::meeting(const QString& id) const
{
    return m_server.call("GET", "/v1/meetings/" + id.toStdString(), m_token).body;
}

// This request enters the server's log like the app's own, so a test that counts creations has to
// include it.
QString RecordScreenTest::createServerMeeting(const std::string& name) const
{
    const auto reply = m_server.call(
        "POST", "/v1/meetings", m_token,
        nlohmann::json{{"displayName", name}, {"includeCamera", false}, {"includeSystemAudio", false}});
    EXPECT_LT(reply.status, 300) << reply.raw;
    return QString::fromStdString(reply.body["id"].get<std::string>());
}

void RecordScreenTest::stopSpeakerTone()
{
    m_speakerPlayer.reset();
}

QString RecordScreenTest::keptFolder() const
{
    return keptRecordingsDirectory();
}

QString RecordScreenTest::privateFolder() const
{
    return privateRecordingsFolder();
}

// Reads the text before pressing OK, as the dialog may not outlast the click. With no dialog
// within 60 seconds the text is empty, and the callers' checks on its contents fail.
QString takeFailureDialogText(RecordScreen& screen)
{
    if (!waitUntil([&] { return screen.failureDialog() != nullptr; }, 60000))
        return {};
    MeetingNotFinishedDialog* dialog = screen.failureDialog();
    const QString text = dialog->findChild<QLabel*>(QStringLiteral("failureText"))->text();
    dialog->findChild<QPushButton*>(QStringLiteral("okButton"))->click();
    return text;
}

} // namespace vorlen::test
