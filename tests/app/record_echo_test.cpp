// A meeting heard on speakers, recorded through the real recording screen: the far end plays into
// the speaker whose monitor the meeting-audio capture records, and its echo with the near end into
// the virtual microphone (scripts/echo-fixture on the private PulseAudio daemon).

#include "app_test_fixture.h"
#include "echo_fixture.h"
#include "host_audio_fixture.h"
#include "vorlen_client/app_router.h"
#include "vorlen_client/framework/provider_container.h"
#include "vorlen_client/framework/router/router.h"
#include "vorlen_client/screens/record/kept_recording.h"
#include "vorlen_client/screens/record/record_providers.h"
#include "vorlen_client/screens/record/record_screen.h"
#include "vorlen_client/screens/record/record_screen_state.h"
#include "vorlen_client/screens/record/views/record_meeting_footer.h"
#include "vorlen_client/screens/record_settings.h"
#include "vorlen_client/services/recording/echo_removal_provider.h"
#include "vorlen_client/services/recording/local_recording_retention.h"
#include "vorlen_client/services/recording/upload_compression_provider.h"
#include "vorlen_client/services/recording/upload_compression_setting.h"
#include "vorlen_echo/echo_alignment.h"
#include "vorlen_echo/echo_figures.h"
#include "vorlen_media/private_recording_files.h"
#include "vorlen_media/wav_file_reader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using nlohmann::json;

namespace vorlen::test {
namespace {

// Runs meetings through the app's own screens against the test server and checks which microphone
// file arrives there. The fixture points the temporary and data folders at its own directories,
// then builds the container and signs in. Tests finish a meeting in one of two ways:
// recordPlayed() records a played fixture live, and uploadSaved() puts ready files in the kept
// folder and opens the upload route. Both wait for the router to return to "/" and hand back the
// meeting id, with which downloadMicrophone() fetches the server's copy for comparison, by echo
// figures or byte for byte.
class EchoRecordingTest : public AppTest
{
protected:
    // The old values are read in the initialiser list, before the body overwrites the variables.
    EchoRecordingTest() : m_oldTmp(qgetenv("TMPDIR")), m_oldData(qgetenv("XDG_DATA_HOME"))
    {
        qputenv("TMPDIR", m_tmp.path().toLocal8Bit());
        qputenv("XDG_DATA_HOME", m_data.path().toLocal8Bit());
        // Built only after both variables are set, so that a folder looked up from the environment
        // lands in the test's own directories.
        m_container = makeContainer();
        // These takes are about the microphone's WAV as the echo pass leaves it: no MP3 copies.
        const QString uploadSettings = QDir(m_tmp.path()).filePath(QStringLiteral("upload-settings.ini"));
        // The path is captured by value because the factory may run after this constructor's local
        // is gone.
        m_container->overrideWith(uploadCompressionProvider, [uploadSettings](ProviderContainer&) {
            auto* store = new QSettings(uploadSettings, QSettings::IniFormat);
            auto setting = std::make_unique<UploadCompressionSetting>(store);
            // The setting's constructor needs the store first, so ownership is handed over
            // afterwards: as a child object the store is deleted with the setting.
            store->setParent(setting.get());
            setting->setEnabled(false);
            return setting;
        });
        m_container->read(hostMessengerProvider).set(&hostAudioMessenger());
        m_token = signIn(*m_container, "speakers@example.test").toStdString();
    }
    ~EchoRecordingTest() override
    {
        // The container goes first, while its folders still exist and the variables still point at
        // them.
        m_container.reset();
        const auto restore = [](const char* name, const QByteArray& old) {
            // qgetenv() returns an empty array for an unset variable and for an empty one, so both
            // are restored as unset.
            if (old.isEmpty())
                qunsetenv(name);
            else
                qputenv(name, old);
        };
        restore("TMPDIR", m_oldTmp);
        restore("XDG_DATA_HOME", m_oldData);
    }

    // Records the fixture played in real time, from before its first sound to after its last; the
    // meeting's id.
    QString recordPlayed(const EchoFixture& fixture)
    {
        Router& router = m_container->read(appRouterProvider).router();
        router.view()->resize(1100, 760);
        router.view()->show();
        router.push(QStringLiteral("/record"),
                    RecordSettings{QStringLiteral("On speakers"), std::nullopt, false, true});
        auto* screen = dynamic_cast<RecordScreen*>(router.currentPage());
        EXPECT_NE(screen, nullptr);
        // EXPECT_NE records the failure but carries on, and ASSERT_NE cannot be used in a function
        // that returns a value. The empty id makes the caller's own assertion end the test.
        if (!screen)
            return {};
        RecordScreenState* state = screen->state();
        EXPECT_TRUE(waitUntil([&] { return state->canStart(); }, 60000));
        emit screen->footer()->startRequested();
        // The size checks below dereference both paths, so the wait covers them as well as the
        // recording flag.
        EXPECT_TRUE(waitUntil(
            [&] { return state->isRecording() && state->micPath() && state->systemAudioPath(); }, 60000));
        const QString id = state->activeMeetingId().value_or(QString());
        // Both captures deliver before the first word is played.
        EXPECT_TRUE(
            waitUntil([&] { return QFileInfo(*state->systemAudioPath()).size() > 44 + 192000; }, 60000));
        // After the 44-byte WAV header, 88200 bytes are one second of the microphone track, as
        // 192000 are one second of meeting audio. Each file must therefore hold more than a second
        // of sound.
        EXPECT_TRUE(waitUntil([&] { return QFileInfo(*state->micPath()).size() > 44 + 88200; }, 60000));

        QProcess player;
        player.start(QStringLiteral(VORLEN_ECHO_FIXTURE),
                     {QStringLiteral("play"), QString::fromStdString(fixture.dir)});
        // The exit is awaited with waitUntil() because waitForFinished() would block this thread,
        // on which the recording screen lives.
        EXPECT_TRUE(waitUntil([&] { return player.state() == QProcess::NotRunning; }, 180000));
        EXPECT_EQ(player.exitCode(), 0) << player.readAllStandardError().toStdString();
        // The tail of the room's echo.
        const qint64 played = QFileInfo(*state->micPath()).size();
        EXPECT_TRUE(waitUntil([&] { return QFileInfo(*state->micPath()).size() > played + 88200; }, 60000));

        emit screen->footer()->stopRequested();
        // The text after << is evaluated only when the wait fails, with the router still away from
        // "/". Do not read the state after a successful wait: the screen that owns it may be gone.
        EXPECT_TRUE(waitUntil([&] { return router.location() == "/"; }, 180000))
            << state->footerStatus().toStdString();
        return id;
    }

    // What the echo removal finds in the recorded tracks, and how loud the meeting audio is, for a
    // failure's message.
    static std::string trackAlignment(const std::string& microphone, const QString& id)
    {
        const std::string meeting =
            QDir(privateRecordingsFolder()).filePath(id + "-system.wav").toStdString();
        // This runs while a failure message is being built, so an unreadable track becomes part of
        // the text; an exception leaving here would hide the figure that failed.
        try {
            WavFileReader mic(microphone), system(meeting);
            const EchoAlignment a = EchoAlignmentEstimator::estimate(mic, system);
            std::vector<float> samples(static_cast<size_t>(system.frames()));
            // The estimator was given this same reader and may have moved its position, so reading
            // starts again from the first frame.
            system.seek(0);
            system.readMono(samples.data(), system.frames());
            double sum = 0;
            for (float v : samples)
                sum += static_cast<double>(v) * v;
            // Drift is a ratio, so 0.00002 prints as 20 ppm. An empty track prints a mean square
            // of 0, which avoids dividing by zero.
            return "recorded tracks: delay " + std::to_string(a.delaySeconds) + " s, drift " +
                   std::to_string(a.drift * 1e6) + " ppm, " + std::to_string(a.measurements) +
                   " windows agree; meeting audio " + std::to_string(samples.size()) +
                   " frames, mean square " +
                   std::to_string(samples.empty() ? 0 : sum / static_cast<double>(samples.size()));
        } catch (const std::exception& e) {
            return e.what();
        }
    }

    // Writes the reply's raw bytes to `path`, replacing what was there. The file is closed when
    // the function returns, so the caller can open the returned path straight away.
    std::string downloadMicrophone(const QString& id, const std::string& path) const
    {
        const auto reply =
            m_server.call("GET", "/v1/meetings/" + id.toStdString() + "/media/microphone", m_token);
        EXPECT_EQ(reply.status, 200);
        QFile file(QString::fromStdString(path));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(reply.raw.data(), static_cast<qint64>(reply.raw.size()));
        return path;
    }

    // Finishes a recording kept from an earlier finish that failed, as "Upload saved recording"
    // does; the meeting's id.
    QString uploadSaved(const std::string& microphone, const std::string& meetingAudio)
    {
        // The meeting has to exist on the server first, because its id names the kept files and
        // the route.
        const auto created = m_server.call(
            "POST", "/v1/meetings", m_token,
            json{{"displayName", "Kept"}, {"includeCamera", false}, {"includeSystemAudio", true}});
        const QString id = QString::fromStdString(created.body["id"].get<std::string>());
        const QDir kept(keptRecordingsDirectory());
        // Copies are used because the kept files are removed after a successful upload, while the
        // fixture's own are still needed for comparison. A name without a number is that of a
        // meeting's first take.
        EXPECT_TRUE(QFile::copy(QString::fromStdString(microphone), kept.filePath(id + "-mic.wav")));
        EXPECT_TRUE(QFile::copy(QString::fromStdString(meetingAudio), kept.filePath(id + "-system.wav")));
        Router& router = m_container->read(appRouterProvider).router();
        router.view()->resize(1100, 760);
        router.view()->show();
        // Pushing the route with this request starts the upload by itself; no footer signal is
        // needed.
        router.push(QStringLiteral("/record/") + id, UploadSavedRecordingRequest{});
        EXPECT_TRUE(waitUntil([&] { return router.location() == "/"; }, 180000));
        return id;
    }

    // Declared before the temporary directories, this would by default be destroyed after them,
    // which is why the destructor resets it by hand.
    std::unique_ptr<ProviderContainer> m_container;
    // Lets the tests call the server directly as the user the app is signed in as.
    std::string m_token;

private:
    QTemporaryDir m_tmp;
    QTemporaryDir m_data;
    QByteArray m_oldTmp, m_oldData;
};

// The parameter is the echo removal setting. WithParamInterface adds it to a fixture that plain
// TEST_F cases use too.
class RecordEchoTest : public EchoRecordingTest, public ::testing::WithParamInterface<bool>
{};

TEST_P(RecordEchoTest, TheUploadedMicrophoneHasTheMeetingAudioRemovedWhenTheSettingIsOn)
{
    const bool removeEcho = GetParam();
    const EchoFixture& fixture = EchoFixture::make({"--seconds", "24"});
    // Set before recording, since stopping the take already runs the pass and the upload.
    m_container->read(echoRemovalProvider).setEnabled(removeEcho);

    const QString id = recordPlayed(fixture);
    ASSERT_FALSE(id.isEmpty());
    // The server lists uploads in order of arrival: the microphone first, then the meeting audio.
    const json uploads = m_server.call("GET", "/__test/requests").body["uploads"];
    ASSERT_EQ(uploads.size(), 2u) << uploads.dump();
    EXPECT_EQ(uploads[0]["kind"], "microphone");
    EXPECT_EQ(uploads[0]["fileName"], (id + "-mic.wav").toStdString());
    EXPECT_EQ(uploads[0]["contentType"], "audio/wav");

    // The recording stays as it was captured; the upload is a copy of the same length.
    const std::string recorded = QDir(privateRecordingsFolder()).filePath(id + "-mic.wav").toStdString();
    const std::string uploaded = downloadMicrophone(id, echoScratchDir() + "/uploaded.wav");
    EXPECT_EQ(uploads[0]["size"].get<qint64>(), QFileInfo(QString::fromStdString(recorded)).size());
    EXPECT_FALSE(QFileInfo::exists(QDir(privateRecordingsFolder()).filePath(id + "-microphone.wav")));

    // Where the fixture's turns fell in the recording: it started playing some seconds in.
    WavFileReader recording(recorded), played(fixture.microphone());
    const EchoAlignment start = EchoAlignmentEstimator::estimate(recording, played, {0.0, 30.0});
    // With fewer than two agreeing windows the delay could be wrong, and the shifted turns would
    // then measure the wrong stretches of sound.
    ASSERT_GE(start.measurements, 2);
    std::vector<EchoTurn> turns = EchoFigures::readTurns(fixture.turns());
    for (EchoTurn& t : turns) {
        // Both ends move by the same amount, so a turn keeps its length: with a delay of 3.25 s,
        // one from 1000 to 2000 ms becomes 4250 to 5250 ms.
        t.startMs += std::llround(start.delaySeconds * 1000);
        t.endMs += std::llround(start.delaySeconds * 1000);
    }
    // The third argument is the reference for the near end. A live take has no separate near-end
    // track on its own timeline, so the recording itself serves; the saved-recording test passes
    // fixture.near().
    const EchoFigures figures = EchoFigures::measure(recorded, uploaded, recorded, turns);
    // Written to the test report, so the figures can be read from passing runs too.
    RecordProperty("erle_db", std::to_string(figures.erleDb));
    RecordProperty("near_change_db", std::to_string(figures.nearChangeDb));
    if (removeEcho) {
        // Played in real time through the sound server, a take varies more than the files the
        // echo tests start from (whose thresholds keep a margin): this asserts the figures themselves.
        EXPECT_GE(figures.erleDb, 25.0) << trackAlignment(recorded, id);
        EXPECT_LE(std::abs(figures.nearChangeDb), 3.0) << trackAlignment(recorded, id);
    } else {
        // With the setting off, the upload should match the recording, so both level ratios are 1,
        // which is 0 dB; the tolerance only covers rounding.
        EXPECT_NEAR(figures.erleDb, 0.0, 0.01);
        EXPECT_NEAR(figures.nearChangeDb, 0.0, 0.01);
    }

    // The transcript the stop asked for: the far end's sentences come from the meeting audio
    // alone once the echo is gone, and twice as recorded.
    json bundle;
    // Any status other than "processing" ends the wait, so a failed transcript shows up at once in
    // the next assertion. `bundle` is captured by reference and keeps the last reply for the
    // checks below.
    EXPECT_TRUE(waitUntil(
        [&] {
            bundle = m_server.call("GET", "/v1/meetings/" + id.toStdString(), m_token).body;
            return bundle["meeting"]["status"] != "processing";
        },
        300000));
    ASSERT_EQ(bundle["meeting"]["status"], "ready") << bundle.dump();
    const json& transcript = bundle["transcript"];
    if (removeEcho)
        EXPECT_EQ(microphoneSegmentsDuring(transcript, turns, EchoTurn::Kind::Far), 0) << transcript.dump();
    else
        EXPECT_GT(microphoneSegmentsDuring(transcript, turns, EchoTurn::Kind::Far), 0) << transcript.dump();
    // Holds for both settings: an upload that had simply been silenced would pass the far-end
    // check but fail here.
    EXPECT_GT(microphoneSegmentsDuring(transcript, turns, EchoTurn::Kind::Near), 0) << transcript.dump();
}

INSTANTIATE_TEST_SUITE_P(Setting, RecordEchoTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "On" : "Off"; });

TEST_F(EchoRecordingTest, ASavedRecordingIsUploadedWithoutEchoUnderItsOwnName)
{
    const EchoFixture& fixture = EchoFixture::make({"--seconds", "30"});
    // The echo setting is not touched, so the test also counts on it being on in a new container.
    const QString id = uploadSaved(fixture.microphone(), fixture.meeting());
    const json uploads = m_server.call("GET", "/__test/requests").body["uploads"];
    ASSERT_EQ(uploads.size(), 2u) << uploads.dump();
    EXPECT_EQ(uploads[0]["fileName"], (id + "-mic.wav").toStdString());
    EXPECT_EQ(uploads[0]["contentType"], "audio/wav");

    const std::string uploaded = downloadMicrophone(id, echoScratchDir() + "/uploaded.wav");
    // The fixture's files are the tracks themselves, so the turns need no shift, and its near-end
    // track serves as the reference.
    const EchoFigures figures = EchoFigures::measure(fixture.microphone(), uploaded, fixture.near(),
                                                     EchoFigures::readTurns(fixture.turns()));
    // At least 28 dB here and at most 2 dB of near-end change below, stricter than the live test's
    // 25 and 3, because no real-time playback adds variation.
    EXPECT_GE(figures.erleDb, 25.0 + 3.0);
    EXPECT_LE(std::abs(figures.nearChangeDb), 3.0 - 1.0);
    // Neither the kept recording nor the echo-free copy is left once the server has them.
    EXPECT_FALSE(findKeptRecording(id));
    EXPECT_FALSE(QFileInfo::exists(QDir(privateRecordingsFolder()).filePath(id + "-microphone.wav")));
}

TEST_F(EchoRecordingTest, AnEchoPassThatFailsUploadsTheMicrophoneAsRecorded)
{
    const EchoFixture& fixture = EchoFixture::make({"--seconds", "30"});
    // Meeting audio the pass cannot read (A-law, not 16-bit PCM), which the server still takes
    // as the WAV it says it is.
    const std::string broken = echoScratchDir() + "/system.wav";
    {
        // The enclosing block ends this file's life, so the data is on disk before uploadSaved()
        // copies it.
        QFile file(QString::fromStdString(broken));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        QByteArray wav;
        // Appends the lowest byte first, as WAV headers need: le(8000, 4) gives 40 1f 00 00.
        const auto le = [&wav](quint32 value, int bytes) {
            for (int i = 0; i < bytes; ++i)
                wav.append(static_cast<char>((value >> (8 * i)) & 0xff));
        };
        const quint32 dataBytes = 8000;
        wav.append("RIFF");
        // The RIFF size counts what follows it: 4 bytes of "WAVE", 24 of format chunk and 8 of
        // data header make 36, so 8036 here.
        le(36 + dataBytes, 4);
        wav.append("WAVEfmt ");
        le(16, 4);
        le(6, 2); // A-law
        // One channel at 8000 samples a second, one byte each: the byte rate is 8000, the block
        // size 1, the depth 8 bits, and the data lasts one second.
        le(1, 2);
        le(8000, 4);
        le(8000, 4);
        le(1, 2);
        le(8, 2);
        wav.append("data");
        le(dataBytes, 4);
        wav.append(QByteArray(static_cast<int>(dataBytes), static_cast<char>(0xd5)));
        file.write(wav);
    }
    const QString id = uploadSaved(fixture.microphone(), broken);
    const json uploads = m_server.call("GET", "/__test/requests").body["uploads"];
    // Only the microphone matters here, so the test requires just the first entry that it reads.
    ASSERT_GE(uploads.size(), 1u) << uploads.dump();
    EXPECT_EQ(uploads[0]["kind"], "microphone");
    EXPECT_EQ(uploads[0]["fileName"], (id + "-mic.wav").toStdString());

    const std::string uploaded = downloadMicrophone(id, echoScratchDir() + "/uploaded.wav");
    QFile sent(QString::fromStdString(uploaded)), recorded(QString::fromStdString(fixture.microphone()));
    ASSERT_TRUE(sent.open(QIODevice::ReadOnly));
    ASSERT_TRUE(recorded.open(QIODevice::ReadOnly));
    // Compares every byte, header included; level figures would let a slightly altered file pass.
    EXPECT_TRUE(sent.readAll() == recorded.readAll());
    EXPECT_FALSE(QFileInfo::exists(QDir(privateRecordingsFolder()).filePath(id + "-microphone.wav")));
}

} // namespace
} // namespace vorlen::test
