// Compressed uploads from the real recording screen: what reaches the reference server, what
// stays on disk, and what happens when the compression or the upload fails.

#include "decoded_audio_probe.h"
#include "record_test_fixture.h"
#include "vorlen_client/framework/provider_container.h"
#include "vorlen_client/framework/router/router.h"
#include "vorlen_client/l10n/vorlen_l10n.h"
#include "vorlen_client/screens/home/audio_uploaded_dialog.h"
#include "vorlen_client/screens/home/home_screen.h"
#include "vorlen_client/screens/record/kept_recording.h"
#include "vorlen_client/screens/record/record_screen.h"
#include "vorlen_client/screens/record/record_screen_state.h"
#include "vorlen_client/screens/record/views/record_meeting_footer.h"
#include "vorlen_client/screens/record/views/record_title_bar.h"
#include "vorlen_client/services/recording/upload_compression_provider.h"
#include "vorlen_models/meeting.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <stdexcept>
#include <tuple>

using nlohmann::json;

namespace vorlen::test {
namespace {

// An unreadable file gives an empty array, so two failed reads would compare equal. The caller
// therefore asserts that the file exists before it takes the first digest.
QByteArray fileDigest(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// Breaks on its first block, as a broken encoder backend would.
class BrokenEncoder : public AudioEncoder
{
public:
    int inputRate() const override { return 24000; }
    QString fileExtension() const override { return QStringLiteral(".mp3"); }
    void encode(const float*, std::size_t, std::vector<unsigned char>&) override
    {
        // Thrown before a byte is appended to the output, so the encoder never yields a partly
        // written MP3.
        throw std::runtime_error("the encoder broke");
    }
    void finish(std::vector<unsigned char>&) override {}
    std::vector<unsigned char> leadingBytes() override { return {}; }
};

// Each test drives the recording screen to its finish, then sets the server's upload log against
// the WAV masters on disk. The masters are the yardstick for length and size, so they must still
// be there when a test measures them.
class CompressedUploads : public RecordScreenTest
{
protected:
    // The stored upload of `kind`, saved where the decoder can read it.
    QString download(const QString& meetingId, const std::string& kind)
    {
        const auto reply =
            m_server.call("GET", "/v1/meetings/" + meetingId.toStdString() + "/media/" + kind, m_token);
        // EXPECT and not ASSERT, because the fatal macros return without a value and this function
        // must return a path. After a failed request the body is still written, and the caller's
        // length check then works on that.
        EXPECT_EQ(reply.status, 200);
        const QString path =
            QDir(m_downloads.path()).filePath(QString::fromStdString(kind) + QStringLiteral(".mp3"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // The QFile destructor flushes and closes the file on return, so the decoder sees all the
        // bytes. A second download of the same kind overwrites the first.
        file.write(reply.raw.data(), static_cast<qint64>(reply.raw.size()));
        return path;
    }
    QStringList copiesLeft() const
    {
        // Looks only at MP3s directly in the private folder. The WAV masters don't count, so an
        // empty list means that the compressed copies are gone and says nothing about the masters.
        return QDir(privateFolder()).entryList({QStringLiteral("*.mp3")}, QDir::Files);
    }

    // Records a take with meeting audio and stops it; the meeting and the paths of its two WAVs.
    std::tuple<QString, QString, QString> recordAndStop(RecordScreen& screen, QStringList* statuses = nullptr)
    {
        recordFor(screen, 2000);
        RecordScreenState* state = screen.state();
        const QString id = state->activeMeetingId().value_or(QString());
        EXPECT_TRUE(state->systemAudioPath());
        const QString mic = *state->micPath();
        const QString system = state->systemAudioPath().value_or(QString());
        // Growth of the file, not elapsed time, proves that the meeting track really records. 44
        // bytes are the WAV header, so a file holding only a header doesn't pass.
        EXPECT_TRUE(waitUntil([&] { return QFileInfo(system).size() > 44 + 192000; }, 60000));
        if (statuses) {
            // Connected just before the stop, so the list holds what the footer shows while
            // finishing. Repeats in a row collapse: A, A, B, A is kept as A, B, A. The lambda
            // writes through the caller's pointer, so the list must live as long as the state can
            // still emit.
            QObject::connect(state, &RecordScreenState::changed, state, [statuses, state] {
                if (statuses->isEmpty() || statuses->last() != state->footerStatus())
                    *statuses << state->footerStatus();
            });
        }
        // Only asks for the stop; compression and upload may still be running on return, so
        // callers wait for the route or a dialog. The id and both paths were copied out beforehand
        // and don't depend on the state living on.
        emit screen.footer()->stopRequested();
        return {id, mic, system};
    }

    // Kept apart from the private folder, otherwise a downloaded MP3 would show up in
    // copiesLeft().
    QTemporaryDir m_downloads;
};

TEST_F(CompressedUploads, MeetingAudioGoesUpAsTwoMp3sOfTheRecordedLength)
{
    useUploadCompression(true);
    RecordScreen& screen = openNewRecording(true);
    QStringList statuses;
    const auto [id, mic, system] = recordAndStop(screen, &statuses);
    ASSERT_TRUE(waitUntil([&] { return router().location() == "/"; }, 120000));

    const json uploads = serverLog()["uploads"];
    // Must be fatal: indexing a const json array past its end is undefined behaviour.
    ASSERT_EQ(uploads.size(), 2u) << uploads.dump();
    EXPECT_EQ(uploads[0]["kind"], "microphone");
    EXPECT_EQ(uploads[0]["fileName"], "microphone.mp3");
    EXPECT_EQ(uploads[0]["contentType"], "audio/mpeg");
    EXPECT_EQ(uploads[1]["kind"], "system");
    EXPECT_EQ(uploads[1]["fileName"], "system.mp3");
    EXPECT_EQ(uploads[1]["contentType"], "audio/mpeg");
    // Multiplying the MP3 size avoids the rounding of an integer division. A microphone upload of
    // 100000 bytes passes only if its WAV is larger than 800000 bytes; for the meeting audio the
    // WAV must exceed 1600000.
    EXPECT_LT(uploads[0]["size"].get<qint64>() * 8, QFileInfo(mic).size());
    EXPECT_LT(uploads[1]["size"].get<qint64>() * 16, QFileInfo(system).size());

    const qint64 micMs = wavDurationMs(mic);
    const qint64 systemMs = wavDurationMs(system);
    // Without a lower bound, an almost empty master and an almost empty copy would agree within
    // the tolerance below and prove nothing.
    ASSERT_GT(micMs, 500);
    ASSERT_GT(systemMs, 500);
    // Decodes what the server stored, not the local copy, so loss in either the encoder or the
    // transfer shows. A master of 2000 ms accepts 1900 to 2100 ms.
    EXPECT_NEAR(static_cast<double>(decodedMp3DurationMs(download(id, "microphone"))),
                static_cast<double>(micMs), 100);
    EXPECT_NEAR(static_cast<double>(decodedMp3DurationMs(download(id, "system"))),
                static_cast<double>(systemMs), 100);
    EXPECT_TRUE(statuses.contains(l10n().compressingAudio()))
        << statuses.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(statuses.contains(l10n().compressingMeetingAudio()))
        << statuses.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(copiesLeft().isEmpty()) << copiesLeft().join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(QFileInfo::exists(mic)) << "the master stays until retention";
}

TEST_F(CompressedUploads, APausedAndResumedTakeStoppedWhilePausedGoesUpAsRecorded)
{
    // While the microphone pauses the meeting audio records on, so the two tracks differ in
    // length; each copy must keep its own track's length.
    useUploadCompression(true);
    RecordScreen& screen = openNewRecording(true);
    recordFor(screen, 1000);
    RecordScreenState* state = screen.state();
    const QString id = state->activeMeetingId().value_or(QString());
    const QString mic = *state->micPath();
    const QString system = state->systemAudioPath().value_or(QString());
    // An ASSERT inside a lambda leaves only the lambda. The calls are wrapped in
    // ASSERT_NO_FATAL_FAILURE so that a failed wait ends the test too.
    const auto pauseAndHearTheMeeting = [&] {
        emit screen.footer()->pauseToggled();
        ASSERT_TRUE(waitUntil([&] { return state->isPaused(); }));
        // Measured once the pause has taken effect, so the growth awaited next belongs to the
        // pause alone.
        const qint64 systemPaused = QFileInfo(system).size();
        ASSERT_TRUE(waitUntil([&] { return QFileInfo(system).size() >= systemPaused + 192000; }, 60000));
    };
    ASSERT_NO_FATAL_FAILURE(pauseAndHearTheMeeting());
    emit screen.footer()->pauseToggled();
    ASSERT_TRUE(waitUntil([&] { return !state->isPaused(); }));
    // The same baseline for the microphone: only audio written after the resume counts, so the
    // take has a real second part before it pauses again.
    const qint64 micResumed = QFileInfo(mic).size();
    ASSERT_TRUE(waitUntil([&] { return QFileInfo(mic).size() >= micResumed + 88200; }, 60000));
    ASSERT_NO_FATAL_FAILURE(pauseAndHearTheMeeting());
    // The take is still paused here, from the second call above; the stop has to finish it without
    // a resume.
    emit screen.footer()->stopRequested();
    ASSERT_TRUE(waitUntil([&] { return router().location() == "/"; }, 120000));

    const json uploads = serverLog()["uploads"];
    ASSERT_EQ(uploads.size(), 2u) << uploads.dump();
    EXPECT_EQ(uploads[0]["contentType"], "audio/mpeg");
    EXPECT_EQ(uploads[1]["contentType"], "audio/mpeg");
    const qint64 micMs = wavDurationMs(mic);
    const qint64 systemMs = wavDurationMs(system);
    // The gap has to be far wider than the 100 ms tolerance. With a microphone track of 3000 ms
    // the meeting track must exceed 4500 ms, so a copy made from the wrong track can't pass the
    // checks below.
    ASSERT_GT(systemMs, micMs + 1500) << "the meeting audio went on through both pauses";
    EXPECT_NEAR(static_cast<double>(decodedMp3DurationMs(download(id, "microphone"))),
                static_cast<double>(micMs), 100);
    EXPECT_NEAR(static_cast<double>(decodedMp3DurationMs(download(id, "system"))),
                static_cast<double>(systemMs), 100);
    EXPECT_NE(meeting(id)["meeting"]["status"], "recording");
    EXPECT_TRUE(copiesLeft().isEmpty());
}

TEST_F(CompressedUploads, AFailedCompressionUploadsTheWavs)
{
    useUploadCompression(true, [] { return std::make_unique<BrokenEncoder>(); });
    RecordScreen& screen = openNewRecording(true);
    const auto [id, mic, system] = recordAndStop(screen);
    ASSERT_TRUE(waitUntil([&] { return router().location() == "/"; }, 120000));

    const json uploads = serverLog()["uploads"];
    ASSERT_EQ(uploads.size(), 2u) << uploads.dump();
    // The fallback shows in three ways: the master's own file name, the WAV content type and a
    // size equal to the master's to the byte.
    EXPECT_EQ(uploads[0]["fileName"], (id + "-mic.wav").toStdString());
    EXPECT_EQ(uploads[0]["contentType"], "audio/wav");
    EXPECT_EQ(uploads[0]["size"].get<qint64>(), QFileInfo(mic).size());
    EXPECT_EQ(uploads[1]["fileName"], (id + "-system.wav").toStdString());
    EXPECT_EQ(uploads[1]["contentType"], "audio/wav");
    EXPECT_EQ(uploads[1]["size"].get<qint64>(), QFileInfo(system).size());
    EXPECT_NE(meeting(id)["meeting"]["status"], "recording");
    EXPECT_TRUE(copiesLeft().isEmpty());
}

TEST_F(CompressedUploads, AFailedUploadKeepsTheMasterAndTheSavedUploadCompressesItAgain)
{
    useUploadCompression(true);
    RecordScreen& screen = openNewRecording(true);
    // Each fault serves one POST. The microphone goes up first and uses the harmless delay, so the
    // 500 is left for the meeting audio. Swapping the two lines would fail the microphone upload
    // instead, and the dialog text checked below would no longer fit.
    addFault({{"method", "POST"}, {"path", "/media$"}, {"delayMs", 1}, {"count", 1}});
    addFault({{"method", "POST"}, {"path", "/media$"}, {"status", 500}, {"count", 1}});
    const QString id = std::get<0>(recordAndStop(screen));

    const QString text = takeFailureDialogText(screen);
    EXPECT_TRUE(text.contains(QStringLiteral("Uploading meeting audio"))) << text.toStdString();
    const QString keptMic = QDir(keptFolder()).filePath(id + "-mic.wav");
    const QString keptSystem = QDir(keptFolder()).filePath(id + "-system.wav");
    ASSERT_TRUE(QFileInfo::exists(keptMic));
    ASSERT_TRUE(QFileInfo::exists(keptSystem));
    EXPECT_TRUE(text.contains("Local recording: " + keptMic)) << text.toStdString();
    EXPECT_TRUE(copiesLeft().isEmpty()) << "copies go with a failed upload; the masters stay";
    const QByteArray micDigest = fileDigest(keptMic);
    // Read now because the kept file is deleted once the saved upload succeeds, before the final
    // length check needs it.
    const qint64 keptMicMs = wavDurationMs(keptMic);
    ASSERT_TRUE(waitForIdle(screen));

    emit screen.titleBar()->closeRequested();
    ASSERT_TRUE(waitUntil([&] { return router().location() == "/"; }));
    auto* home = dynamic_cast<HomeScreen*>(router().currentPage());
    ASSERT_NE(home, nullptr);
    // A hand-made list entry with just the id and the status. The meeting still counts as
    // recording while its audio is kept on disk, and opening it in that condition brings up the
    // dialog with the saved upload.
    Meeting listed;
    listed.id = id;
    listed.status = MeetingStatus::recording;
    home->openMeeting(listed);
    ASSERT_TRUE(waitUntil([&] { return home->audioUploadedDialog() != nullptr; }));
    QPushButton* upload = home->audioUploadedDialog()->uploadSavedButton();
    ASSERT_NE(upload, nullptr);
    // The failed finish may have left entries in the log, so the new ones are counted from here.
    // If one was logged, the total must reach 3 and the new uploads sit at indexes 1 and 2.
    const size_t earlier = serverLog()["uploads"].size();
    // The master is what the saved upload starts from, untouched by the failed finish.
    EXPECT_EQ(fileDigest(keptMic), micDigest);
    upload->click();
    // The router is already at "/" before the click. Waiting for "/" alone would succeed at once,
    // so the test first sees the record page open and then sees it leave.
    ASSERT_TRUE(waitUntil([&] { return router().location() == "/record/" + id; }));
    ASSERT_TRUE(waitUntil([&] { return router().location() == "/"; }, 120000));

    const json uploads = serverLog()["uploads"];
    ASSERT_EQ(uploads.size(), earlier + 2);
    EXPECT_EQ(uploads[earlier]["fileName"], "microphone.mp3");
    EXPECT_EQ(uploads[earlier]["contentType"], "audio/mpeg");
    EXPECT_EQ(uploads[earlier + 1]["fileName"], "system.mp3");
    EXPECT_NEAR(static_cast<double>(decodedMp3DurationMs(download(id, "microphone"))),
                static_cast<double>(keptMicMs), 100);
    EXPECT_NE(meeting(id)["meeting"]["status"], "recording");
    // Confirmed by the server: only now do the kept masters go.
    EXPECT_FALSE(QFileInfo::exists(keptMic));
    EXPECT_FALSE(findKeptRecording(id));
    EXPECT_TRUE(copiesLeft().isEmpty());
}

TEST_F(CompressedUploads, AChoiceStoredInAnEarlierRunHoldsForTheFirstFinish)
{
    // The user turned compression off last time; this run has not read its settings yet when the
    // first recording stops.
    const QString path = QDir(m_downloads.path()).filePath(QStringLiteral("earlier-run.ini"));
    {
        // The inner scope matters: the QSettings destructor writes the value to disk before the
        // provider opens the same file.
        QSettings earlier(path, QSettings::IniFormat);
        earlier.setValue(QString::fromLatin1(UploadCompressionSetting::settingsKey), QStringLiteral("off"));
    }
    m_container->overrideWith(uploadCompressionProvider, [path](ProviderContainer&) {
        auto* settings = new QSettings(path, QSettings::IniFormat);
        auto setting = std::make_unique<UploadCompressionSetting>(settings);
        // The setting is built around a raw pointer and then becomes the parent of the settings
        // object, which is thus deleted with it and not leaked.
        settings->setParent(setting.get());
        return setting;
    });
    RecordScreen& screen = openNewRecording(true);
    const QString id = std::get<0>(recordAndStop(screen));
    ASSERT_TRUE(waitUntil([&] { return router().location() == "/"; }, 120000));
    const json uploads = serverLog()["uploads"];
    ASSERT_EQ(uploads.size(), 2u) << uploads.dump();
    // WAV names and types show that the stored "off" was applied although nothing in the test read
    // the setting before the stop.
    EXPECT_EQ(uploads[0]["fileName"], (id + "-mic.wav").toStdString());
    EXPECT_EQ(uploads[0]["contentType"], "audio/wav");
    EXPECT_EQ(uploads[1]["contentType"], "audio/wav");
}

} // namespace
} // namespace vorlen::test
