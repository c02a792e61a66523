// Recordings that outlive the server or the app: a take recorded while the server is away waits on
// this computer and reaches the server when it is back, across a restart of the app too; a take
// the app was killed in is offered again, uploaded on request and kept from retention until then.

#include "host_audio_fixture.h"
#include "record_test_fixture.h"
#include "run_task.h"
#include "vorlen_client/framework/provider_container.h"
#include "vorlen_client/framework/router/router.h"
#include "vorlen_client/l10n/vorlen_l10n.h"
#include "vorlen_client/providers/auth_providers.h"
#include "vorlen_client/screens/home/home_screen.h"
#include "vorlen_client/screens/home/pending_takes_panel.h"
#include "vorlen_client/screens/record/record_providers.h"
#include "vorlen_client/screens/record/record_screen.h"
#include "vorlen_client/screens/record/record_screen_state.h"
#include "vorlen_client/screens/record/take_uploader.h"
#include "vorlen_client/screens/record/views/record_meeting_footer.h"
#include "vorlen_client/services/recording/local_recording_retention.h"
#include "vorlen_client/services/recording/take_records.h"
#include "vorlen_models/user.h"
#include "wav_test_support.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <csignal>
#include <gtest/gtest.h>

using namespace std::chrono_literals;
using nlohmann::json;

namespace vorlen::test {
namespace {

struct QueuedFiles
{
    qint64 micSize = 0;
    qint64 systemSize = 0;
    double micSeconds = 0;
    double systemSeconds = 0;
};

QueuedFiles factsOf(const StoredTake& stored)
{
    QueuedFiles facts;
    facts.micSize = QFileInfo(stored.micPath()).size();
    facts.micSeconds = soxDurationSeconds(stored.micPath());
    if (stored.systemAudioPath()) {
        facts.systemSize = QFileInfo(*stored.systemAudioPath()).size();
        facts.systemSeconds = soxDurationSeconds(*stored.systemAudioPath());
    }
    return facts;
}

QWidget* rowOf(PendingTakesPanel& panel, const QString& takeId)
{
    return panel.findChild<QWidget*>("take-" + takeId + "-row");
}

QString statusShown(PendingTakesPanel& panel, const QString& takeId)
{
    QWidget* row = rowOf(panel, takeId);
    if (!row)
        return {};
    return row->findChild<QLabel*>("takeStatus")->text();
}

class OfflineRecording : public RecordScreenTest
{
protected:
    TakeUploader& uploader() { return m_container->read(takeUploaderProvider); }

    HomeScreen* home() { return dynamic_cast<HomeScreen*>(router().currentPage()); }

    // The app ends and starts again: a new container, signed in as before when `signedIn`.
    void startTheAppAgain(bool signedIn)
    {
        m_container.reset();
        m_container = makeContainer();
        // The same upload settings as the first run: the files go up as they lie on disk.
        useUploadCompression(false);
        m_container->read(hostMessengerProvider).set(&hostAudioMessenger());
        if (signedIn)
            signInAs(m_user);
    }

    // As the session restore does, without asking the server.
    void signInAs(const User& user)
    {
        m_container->read(authUserProvider).set(user);
        m_container->read(authTokenProvider).set(QString::fromStdString(m_token));
    }

    void SetUp() override { m_user = m_container->read(authUserProvider).value().value(); }

    User m_user;

    // Records a few seconds of microphone and meeting audio with the server stopped, and stops.
    StoredTake recordWhileTheServerIsAway()
    {
        RecordScreen& screen = openNewRecording(true);
        RecordScreenState* state = screen.state();
        EXPECT_TRUE(waitForIdle(screen));
        m_server.stop();
        recordFor(screen, 2000);
        EXPECT_TRUE(state->recordsLocally());
        // The person learns that this take waits for the server.
        EXPECT_EQ(state->footerStatus(), l10n().recordingWithoutServer());
        EXPECT_FALSE(state->activeMeetingId());
        EXPECT_TRUE(
            waitUntil([&] { return QFileInfo(*state->systemAudioPath()).size() > 44 + 192000; }, 60000));
        // A record beside the files says what the take is, as long as it records.
        const std::optional<LocalTake> record = readTakeRecord(state->takeRecordPath().value_or(QString()));
        EXPECT_TRUE(record);
        if (record) {
            EXPECT_EQ(record->state, LocalTakeState::recording);
            EXPECT_EQ(record->name, "Weekly sync");
            EXPECT_FALSE(record->meetingId);
        }
        emit screen.footer()->stopRequested();
        EXPECT_TRUE(waitUntil([&] { return router().location() == "/"; }, 120000))
            << state->footerStatus().toStdString();
        EXPECT_TRUE(waitUntil([&] { return uploader().entries().size() == 1; }, 30000));
        // The uploader tries at once and fails; with the tests' long pauses nothing else runs, so
        // what the test does next meets an idle uploader.
        EXPECT_TRUE(waitUntil(
            [&] { return uploader().failuresInARow() >= 1 && !uploader().entries().value(0).uploading; },
            30000));
        return uploader().entries().value(0).stored;
    }

    // After the server is back: the one meeting it holds has both files as they were queued, and
    // is being processed.
    void expectUploaded(const QueuedFiles& queued, const QString& name)
    {
        const json log = serverLog();
        const json& uploads = log["uploads"];
        ASSERT_EQ(uploads.size(), 2u) << log.dump();
        EXPECT_EQ(uploads[0]["kind"], "microphone");
        EXPECT_EQ(uploads[1]["kind"], "system");
        EXPECT_EQ(uploads[0]["size"].get<qint64>(), queued.micSize);
        EXPECT_EQ(uploads[1]["size"].get<qint64>(), queued.systemSize);
        EXPECT_GE(queued.micSeconds, 1.0);
        EXPECT_GE(queued.systemSeconds, 1.0);
        EXPECT_NEAR(queued.micSeconds, queued.systemSeconds, 1.5);
        const std::string id = uploads[0]["meetingId"];
        EXPECT_EQ(uploads[1]["meetingId"], id);
        EXPECT_EQ(countRequests("POST", "^/v1/meetings$"), 1);
        EXPECT_EQ(countRequests("POST", "^/v1/meetings/" + id + "/process$"), 1);
        const json bundle = meeting(QString::fromStdString(id));
        EXPECT_EQ(bundle["meeting"]["displayName"], name.toStdString()) << bundle.dump();
        EXPECT_NE(bundle["meeting"]["status"], "recording") << bundle.dump();
    }
};

TEST_F(OfflineRecording, RecordsWithoutTheServerAndUploadsWhenItIsBack)
{
    // Long pauses: nothing is retried behind the test's back while it looks at the waiting row.
    uploader().setRetryDelays(1h, 1h);
    const StoredTake queued = recordWhileTheServerIsAway();
    ASSERT_TRUE(queued.folder().startsWith(takeQueueDirectory())) << queued.folder().toStdString();
    EXPECT_EQ(queued.take.state, LocalTakeState::waiting);
    EXPECT_FALSE(QFileInfo::exists(QDir(privateFolder()).filePath(queued.take.micFile)));
    const QueuedFiles facts = factsOf(queued);

    HomeScreen* screen = home();
    ASSERT_NE(screen, nullptr);
    PendingTakesPanel* panel = screen->pendingTakes();
    ASSERT_TRUE(waitUntil([&] { return statusShown(*panel, queued.take.id) == l10n().waitingToUpload(); }))
        << statusShown(*panel, queued.take.id).toStdString();
    EXPECT_TRUE(panel->isVisible());

    m_server.resume();
    rowOf(*panel, queued.take.id)->findChild<QPushButton*>("uploadTakeButton")->click();
    ASSERT_TRUE(waitUntil([&] { return uploader().entries().isEmpty(); }, 120000))
        << statusShown(*panel, queued.take.id).toStdString();
    expectUploaded(facts, "Weekly sync");
    // Uploaded: nothing of it is left on this computer, and the library no longer lists it.
    EXPECT_FALSE(QFileInfo::exists(queued.folder()));
    EXPECT_TRUE(waitUntil([&] { return !panel->isVisible(); }));
}

TEST_F(OfflineRecording, TheQueueSurvivesARestartOfTheAppAndRetriesUntilTheServerAnswers)
{
    uploader().setRetryDelays(1h, 1h);
    const StoredTake queued = recordWhileTheServerIsAway();
    const QueuedFiles facts = factsOf(queued);

    // The app ends and starts again; the server is still away.
    startTheAppAgain(false);
    TakeUploader& again = uploader();
    again.setRetryDelays(100ms, 400ms);
    // Nobody signed in, or another account: the take is not theirs to see or upload.
    EXPECT_TRUE(again.entries().isEmpty());
    User someoneElse = m_user;
    someoneElse.id = QStringLiteral("another-account");
    signInAs(someoneElse);
    EXPECT_TRUE(again.entries().isEmpty());
    EXPECT_FALSE(again.retryTimer()->isActive());

    signInAs(m_user);
    ASSERT_EQ(again.entries().size(), 1u);
    EXPECT_EQ(again.entries()[0].stored.take.id, queued.take.id);
    EXPECT_EQ(again.entries()[0].stored.take.state, LocalTakeState::waiting);
    EXPECT_EQ(again.entries()[0].stored.take.userId, m_user.id);
    ASSERT_TRUE(waitUntil([&] { return again.failuresInARow() >= 3; }, 60000));
    EXPECT_EQ(again.entries().size(), 1u);

    m_server.resume();
    ASSERT_TRUE(waitUntil([&] { return again.entries().isEmpty(); }, 120000));
    expectUploaded(facts, "Weekly sync");
    EXPECT_FALSE(QFileInfo::exists(queued.folder()));
}

TEST_F(OfflineRecording, AServerThatRefusesTheTakeStopsItsRetriesAndSaysWhy)
{
    uploader().setRetryDelays(1h, 1h);
    const StoredTake queued = recordWhileTheServerIsAway();
    m_server.resume();
    addFault({{"method", "POST"}, {"path", "^/v1/meetings$"}, {"status", 422}, {"count", 1}});
    uploader().uploadNow(queued.take.id);
    ASSERT_TRUE(waitUntil([&] {
        return !uploader().entries().isEmpty() &&
               uploader().entries()[0].stored.take.state == LocalTakeState::rejected;
    }));
    const StoredTake refused = uploader().entries()[0].stored;
    EXPECT_TRUE(refused.take.rejection && !refused.take.rejection->isEmpty());
    EXPECT_EQ(readTakeRecord(refused.recordPath), refused.take);
    // No retry is waiting for it.
    EXPECT_FALSE(uploader().retryTimer()->isActive());
    PendingTakesPanel* panel = home()->pendingTakes();
    ASSERT_TRUE(waitUntil([&] {
        return statusShown(*panel, queued.take.id).startsWith(l10n().takeRefused());
    })) << statusShown(*panel, queued.take.id).toStdString();

    // Delete asks first; the files stay until the person confirms.
    rowOf(*panel, queued.take.id)->findChild<QPushButton*>("deleteTakeButton")->click();
    ASSERT_TRUE(waitUntil([&] { return panel->deleteDialog() != nullptr; }));
    EXPECT_TRUE(QFileInfo::exists(refused.micPath()));
    panel->deleteDialog()->findChild<QPushButton*>("keepTakeButton")->click();
    ASSERT_TRUE(waitUntil([&] { return panel->deleteDialog() == nullptr; }));
    EXPECT_TRUE(QFileInfo::exists(refused.micPath()));
    rowOf(*panel, queued.take.id)->findChild<QPushButton*>("deleteTakeButton")->click();
    ASSERT_TRUE(waitUntil([&] { return panel->deleteDialog() != nullptr; }));
    panel->deleteDialog()->findChild<QPushButton*>("confirmDeleteTakeButton")->click();
    ASSERT_TRUE(waitUntil([&] { return uploader().entries().isEmpty(); }));
    EXPECT_FALSE(QFileInfo::exists(refused.micPath()));
    EXPECT_FALSE(QFileInfo::exists(refused.recordPath));
}

TEST_F(OfflineRecording, ATakeTheAppWasKilledInIsOfferedKeptAndUploadedOnRequest)
{
    QProcess probe;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    probe.setProcessEnvironment(env);
    probe.start(VORLEN_RECORD_SCREEN_KILL_PROBE, {QString("http://127.0.0.1:%1").arg(m_server.port())});
    ASSERT_TRUE(probe.waitForStarted(30000));
    probe.write(QByteArray::fromStdString(m_token) + "\n");
    ASSERT_TRUE(waitUntil([&] { return probe.canReadLine() || probe.state() != QProcess::Running; }, 90000));
    const QByteArray line = probe.readLine().trimmed();
    ASSERT_TRUE(line.startsWith("recording "))
        << line.toStdString() << probe.readAllStandardError().toStdString();
    const QString micPath = QString::fromLocal8Bit(line.mid(10));
    const QString record = takeRecordPathFor(micPath);
    const std::optional<LocalTake> running = readTakeRecord(record);
    ASSERT_TRUE(running);
    ASSERT_TRUE(running->meetingId);
    ASSERT_TRUE(running->systemAudioFile);
    const QString systemPath = QDir(QFileInfo(micPath).path()).filePath(*running->systemAudioFile);
    // Seconds of both tracks, past several header refreshes.
    ASSERT_TRUE(waitUntil(
        [&] {
            return QFileInfo(micPath).size() > 44 + 5 * 88200 &&
                   QFileInfo(systemPath).size() > 44 + 4 * 192000;
        },
        90000));
    ::kill(pid_t(probe.processId()), SIGKILL);
    ASSERT_TRUE(probe.waitForFinished(30000));
    EXPECT_EQ(readTakeRecord(record)->state, LocalTakeState::recording);

    // The next start: before anything else, the take is found interrupted.
    m_container.reset();
    markInterruptedTakes();
    startTheAppAgain(true);
    TakeUploader& offered = uploader();
    ASSERT_EQ(offered.entries().size(), 1u);
    const StoredTake interrupted = offered.entries()[0].stored;
    EXPECT_EQ(interrupted.take.state, LocalTakeState::interrupted);
    EXPECT_EQ(interrupted.take.meetingId, running->meetingId);
    // Readable to its last whole frame.
    for (const QString& wav : {micPath, systemPath}) {
        const WavHeader h = readWavHeader(wav);
        EXPECT_EQ(qint64(h.dataLength) + 44, QFileInfo(wav).size()) << wav.toStdString();
        EXPECT_EQ(h.riffSize, h.dataLength + 36);
    }
    const QueuedFiles facts = factsOf(interrupted);
    EXPECT_GE(facts.micSeconds, 4.0);
    EXPECT_NEAR(facts.micSeconds, double(QFileInfo(micPath).size() - 44) / 88200, 0.01);

    // Not uploaded on its own, and retention leaves it, however old.
    for (const QString& path : {micPath, systemPath, record}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(
            file.setFileTime(QDateTime::currentDateTime().addDays(-3), QFileDevice::FileModificationTime));
    }
    EXPECT_TRUE(runTask(cleanupExpiredLocalRecordings()).isEmpty());
    EXPECT_TRUE(QFileInfo::exists(micPath));
    EXPECT_TRUE(QFileInfo::exists(systemPath));
    EXPECT_EQ(serverLog()["uploads"].size(), 0u);

    Router& r = router();
    r.view()->show();
    HomeScreen* screen = home();
    ASSERT_NE(screen, nullptr) << r.location().toStdString();
    PendingTakesPanel* panel = screen->pendingTakes();
    ASSERT_TRUE(
        waitUntil([&] { return statusShown(*panel, interrupted.take.id) == l10n().recordingInterrupted(); }));
    QPushButton* upload = rowOf(*panel, interrupted.take.id)->findChild<QPushButton*>("uploadTakeButton");
    EXPECT_EQ(upload->text(), l10n().uploadWhatWasSaved());
    upload->click();
    ASSERT_TRUE(waitUntil([&] { return offered.entries().isEmpty(); }, 120000));

    const json log = serverLog();
    const json& uploads = log["uploads"];
    ASSERT_EQ(uploads.size(), 2u) << log.dump();
    EXPECT_EQ(uploads[0]["meetingId"], running->meetingId->toStdString());
    EXPECT_EQ(uploads[0]["size"].get<qint64>(), facts.micSize);
    EXPECT_EQ(uploads[1]["size"].get<qint64>(), facts.systemSize);
    EXPECT_NE(meeting(*running->meetingId)["meeting"]["status"], "recording");
    EXPECT_FALSE(QFileInfo::exists(micPath));
    EXPECT_FALSE(QFileInfo::exists(record));
}

struct RetryCase
{
    int failures;
    std::chrono::milliseconds delay;
};

class RetryPause : public ::testing::TestWithParam<RetryCase>
{};

// From 5 s, doubling after each failure in a row, never above 5 minutes.
TEST_P(RetryPause, GrowsFromFiveSecondsToFiveMinutes)
{
    EXPECT_EQ(TakeUploader::retryDelay(GetParam().failures), GetParam().delay);
}

INSTANTIATE_TEST_SUITE_P(Failures, RetryPause,
                         ::testing::Values(RetryCase{0, 5s}, RetryCase{1, 5s}, RetryCase{2, 10s},
                                           RetryCase{3, 20s}, RetryCase{6, 160s}, RetryCase{7, 300s},
                                           RetryCase{1000, 300s}),
                         [](const auto& info) { return "After" + std::to_string(info.param.failures); });

} // namespace
} // namespace vorlen::test
