// The recording screen in the real app: real microphone and system-audio capture on the private
// PulseAudio daemon, the synthetic camera, the reference server.

#include "record_test_fixture.h"
#include "vorlen_channels/in_process_messenger.h"
#include "vorlen_client/framework/router/router.h"
#include "vorlen_client/record/record_camera_area.h"
#include "vorlen_client/record/record_meeting_footer.h"
#include "vorlen_client/record/record_setup_panel.h"
#include "vorlen_client/record/record_title_bar.h"
#include "vorlen_client/screens/home/audio_uploaded_dialog.h"
#include "vorlen_client/screens/home/home_screen.h"
#include "vorlen_client/screens/record/kept_recording.h"
#include "vorlen_client/screens/record/leave_recording_dialog.h"
#include "vorlen_client/screens/record/record_providers.h"
#include "vorlen_client/screens/record/record_screen.h"
#include "vorlen_client/screens/record/record_screen_state.h"
#include "vorlen_client/services/camera/camera_controller.h"
#include "vorlen_client/widgets/toggle_switch.h"
#include "vorlen_models/meeting.h"
#include "wav_test_support.h"

#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

using namespace std::chrono_literals;
using nlohmann::json;

namespace vorlen::test {
namespace {

// Returns the SHA-256 of the whole file, or an empty array when it cannot be opened. A real digest
// is 32 bytes long, so a file that disappears after its first digest was taken no longer compares
// equal.
QByteArray fileDigest(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// Statuses the footer showed, in order, without repeats.
struct StatusTrail
{
    // The lambda holds this object's address, so a trail has to stay where it was constructed. The
    // state is the connection's context, so Qt drops the connection when the state is destroyed.
    explicit StatusTrail(RecordScreenState* state)
    {
        QObject::connect(state, &RecordScreenState::changed, state, [this, state] {
            const QString status = state->footerStatus();
            if (seen.isEmpty() || seen.last() != status)
                seen << status;
        });
    }
    // Neighbours are compared, not the whole list: the statuses A, A, B, A leave A, B, A, so a
    // status that comes back is listed again.
    QStringList seen;
};

// Length in seconds by the header's own figures: 176400 data bytes at 88200 bytes per second make
// 2.0. A zero byte rate gives 0 instead of a division by zero, and so fails the minimum length
// asked for below.
double wavSeconds(const QString& path)
{
    const WavHeader header = readWavHeader(path);
    return header.byteRate ? double(header.dataLength) / header.byteRate : 0;
}

// The parameter says whether the camera is recorded as well.
class FullRecording : public RecordScreenTest, public ::testing::WithParamInterface<bool>
{};

// The screen is driven through the footer's signals and judged from outside: by the server's
// request log, the files in the private folder and the page the router ends on.
TEST_P(FullRecording, UploadsMicrophoneSystemAndVideoInOrderThenProcessesAndGoesHome)
{
    const bool camera = GetParam();
    RecordScreen& screen = openNewRecording(true, camera);
    // The camera has to be open before the recording starts, because cameraPath() is checked right
    // after the start and the third upload depends on the video. On a timeout the camera's own
    // message is printed.
    if (camera) {
        ASSERT_TRUE(waitUntil([&] { return screen.state()->cameraController() != nullptr; }, 60000))
            << screen.state()->cameraMessage().value_or(QString()).toStdString();
    }
    recordFor(screen, 2000);
    RecordScreenState* state = screen.state();
    const QString id = *state->activeMeetingId();
    ASSERT_TRUE(state->systemAudioPath());
    ASSERT_EQ(state->cameraPath().has_value(), camera);
    EXPECT_TRUE(state->micPath()->startsWith(privateFolder()));
    // recordFor vouches for a second of microphone sound but not for the system file. 44 header
    // bytes plus 192000 make one second at that file's rate, which the length check after the
    // upload needs.
    ASSERT_TRUE(waitUntil([&] { return QFileInfo(*state->systemAudioPath()).size() > 44 + 192000; }, 60000));

    // Stopping uploads the files, requests processing and then goes home, so reaching "/" means
    // the whole chain is through. On a timeout the footer's status shows how far it got.
    emit screen.footer()->stopRequested();
    ASSERT_TRUE(waitUntil([&] { return router().location() == "/"; }, 120000))
        << state->footerStatus().toStdString();

    const json log = serverLog();
    const json& uploads = log["uploads"];
    // Fatal, because the entries are read by index below and indexing a const json array past its
    // end is undefined.
    ASSERT_EQ(uploads.size(), camera ? 3u : 2u) << log.dump();
    EXPECT_EQ(uploads[0]["kind"], "microphone");
    EXPECT_EQ(uploads[0]["fileName"], (id + "-mic.wav").toStdString());
    EXPECT_EQ(uploads[0]["contentType"], "audio/wav");
    EXPECT_EQ(uploads[1]["kind"], "system");
    EXPECT_EQ(uploads[1]["fileName"], (id + "-system.wav").toStdString());
    EXPECT_EQ(uploads[1]["contentType"], "audio/wav");
    if (camera) {
        EXPECT_EQ(uploads[2]["kind"], "webcam");
        EXPECT_EQ(uploads[2]["fileName"], "webcam.mp4");
        EXPECT_EQ(uploads[2]["contentType"], "video/mp4");
        EXPECT_GT(uploads[2]["size"].get<qint64>(), 0);
    }
    for (const auto& upload : uploads)
        EXPECT_EQ(upload["meetingId"], id.toStdString());
    // The closing $ matters: without it the pattern would also match the process request, whose
    // path begins the same way.
    EXPECT_EQ(countRequests("POST", "^/v1/meetings$"), 1);
    EXPECT_EQ(countRequests("POST", "^/v1/meetings/" + id.toStdString() + "/process$"), 1);

    // What the server holds is what was recorded, byte for byte, and sound of about the clock's length.
    const QString mic = QDir(privateFolder()).filePath(id + "-mic.wav");
    const QString system = QDir(privateFolder()).filePath(id + "-system.wav");
    EXPECT_EQ(uploads[0]["size"].get<qint64>(), QFileInfo(mic).size());
    EXPECT_EQ(uploads[1]["size"].get<qint64>(), QFileInfo(system).size());
    // The clock ran for 2 seconds but 1.0 is asked for, which leaves room for a source that lags
    // behind it. The microphone file is measured from its header, the system file by sox.
    EXPECT_GE(wavSeconds(mic), 1.0);
    EXPECT_GE(soxDurationSeconds(system), 1.0);

    const json bundle = meeting(id);
    // The check asks that the status has left "recording", not which status followed, so it does
    // not depend on how far processing has got.
    EXPECT_NE(bundle["meeting"]["status"], "recording") << bundle.dump();
    auto* home = dynamic_cast<HomeScreen*>(router().currentPage());
    ASSERT_NE(home, nullptr);
}

// Two instantiations give the runs separate name prefixes, AudioOnly/ and WithCamera/, by which a
// gtest filter can pick the one without a camera.
INSTANTIATE_TEST_SUITE_P(AudioOnly, FullRecording, ::testing::Values(false));
INSTANTIATE_TEST_SUITE_P(WithCamera, FullRecording, ::testing::Values(true));

// recordFor cannot be used here: it waits for elapsed time that a frozen clock will not deliver,
// so the start is made by hand.
TEST_F(RecordScreenTest, StoppingBeforeTheFirstTickTrashesTheMeetingAndUploadsNothing)
{
    RecordScreen& screen = openNewRecording(true);
    RecordScreenState* state = screen.state();
    state->setClock([] { return qint64(1'000'000); }); // no time passes: the clock stays at 00:00
    ASSERT_TRUE(waitForIdle(screen));
    emit screen.footer()->startRequested();
    ASSERT_TRUE(waitUntil([&] { return state->isRecording() && state->activeMeetingId(); }, 60000));
    const QString id = *state->activeMeetingId();
    // Anything past the 44 header bytes is captured sound. Waiting for it shows that the recording
    // is thrown away because of the clock at 00:00, not because the file was empty.
    ASSERT_TRUE(waitUntil([&] { return QFileInfo(*state->micPath()).size() > 44; }, 60000));
    emit screen.footer()->stopRequested();

    ASSERT_TRUE(waitUntil([&] { return router().location() == "/"; }, 60000));
    EXPECT_TRUE(serverLog()["uploads"].empty());
    EXPECT_EQ(countRequests("POST", "/process$"), 0);
    const json trashed = meeting(id)["meeting"];
    // contains() comes first because operator[] on a const json object requires the key to be
    // there.
    EXPECT_TRUE(trashed.contains("deletedAt") && !trashed["deletedAt"].is_null()) << trashed.dump();
}

TEST_F(RecordScreenTest, ProcessingThatFailsTwiceIsRetriedAndSucceeds)
{
    RecordScreen& screen = openNewRecording(false);
    // Two delays serve three attempts: one before the second and one before the third.
    screen.state()->setProcessingRetryDelays(10ms, 10ms);
    // Made before the stop, since the retry status may be replaced soon after it appears and
    // polling the footer could miss it.
    StatusTrail trail(screen.state());
    // The first and second request get the 500; the third finds no fault left and goes through,
    // which makes the count of 3 below. The path pattern leaves creation and uploads alone.
    addFault({{"method", "POST"}, {"path", "/process$"}, {"status", 500}, {"count", 2}});
    recordFor(screen, 1000);
    // Read before the stop, because the screen gives way to the home page when the finish
    // succeeds.
    const QString id = *screen.state()->activeMeetingId();
    emit screen.footer()->stopRequested();

    ASSERT_TRUE(waitUntil([&] { return router().location() == "/"; }, 120000))
        << trail.seen.join(" | ").toStdString();
    EXPECT_TRUE(trail.seen.contains("Retrying transcription request…"))
        << trail.seen.join(" | ").toStdString();
    EXPECT_EQ(countRequests("POST", "/process$"), 3);
    EXPECT_NE(meeting(id)["meeting"]["status"], "recording");
}

TEST_F(RecordScreenTest, ProcessingThatFailsThreeTimesShowsTheDialogAndKeepsTheFiles)
{
    RecordScreen& screen = openNewRecording(true);
    screen.state()->setProcessingRetryDelays(10ms, 10ms);
    // One fault per attempt, so the last retry fails too and the finish gives up.
    addFault({{"method", "POST"}, {"path", "/process$"}, {"status", 500}, {"count", 3}});
    recordFor(screen, 1000);
    const QString id = *screen.state()->activeMeetingId();
    emit screen.footer()->stopRequested();

    // Taking the text also presses OK. The same text must still be there afterwards as the
    // screen's error message.
    const QString text = takeFailureDialogText(screen);
    EXPECT_TRUE(text.contains("Starting transcription")) << text.toStdString();
    EXPECT_TRUE(text.contains(id));
    // Microphone and system audio. Both are kept although their uploads went through and it was
    // the processing request that failed.
    ASSERT_EQ(screen.state()->keptPaths().size(), 2);
    for (const QString& kept : screen.state()->keptPaths()) {
        EXPECT_TRUE(kept.startsWith(keptFolder())) << kept.toStdString();
        EXPECT_TRUE(QFileInfo::exists(kept));
    }
    EXPECT_TRUE(text.contains(QDir(keptFolder()).filePath(id + "-mic.wav"))) << text.toStdString();
    ASSERT_TRUE(waitForIdle(screen));
    EXPECT_EQ(screen.state()->errorMessage(), text);
    // The server still counts the meeting as unfinished, the same state from which UploadFailure
    // below completes one later.
    EXPECT_EQ(meeting(id)["meeting"]["status"], "recording");
}

// One stage at which finishing breaks. Uploads go microphone, system, video, so the case with
// uploadsBefore = 1 lets the microphone through and fails the meeting audio.
struct UploadFailureCase
{
    // Becomes the last part of the test's name, so it may hold letters, digits and underscores and
    // must be unique within its instantiation.
    const char* name;
    int uploadsBefore; // uploads that succeed before the failing one
    bool camera;
    // Wording the failure dialog must contain for this stage.
    const char* stageLabel;
};

class UploadFailure : public RecordScreenTest, public ::testing::WithParamInterface<UploadFailureCase>
{
protected:
    // With succeeding = 2 the queue holds two 1 ms delays and one 500, so the third upload fails.
    // A finish that stops there has used them up, which is why each further failing finish needs
    // its own call.
    void failNextUploadAfter(int succeeding)
    {
        // Faults are taken in order: delay-only ones let the earlier uploads through.
        if (succeeding > 0)
            addFault({{"method", "POST"}, {"path", "/media$"}, {"delayMs", 1}, {"count", succeeding}});
        // A single 500 is enough, because a failed upload is expected to end the finish, unlike
        // the processing request with its retries.
        addFault({{"method", "POST"}, {"path", "/media$"}, {"status", 500}, {"count", 1}});
    }
};

// Two takes of one meeting fail to finish in the same way, then the library's offer to upload what
// was saved completes it. The kept files are followed through each step: the first take's, a
// second set beside it, and finally none.
TEST_P(UploadFailure, KeepsTheMeetingAndItsFilesAndASavedUploadFinishesItLater)
{
    const UploadFailureCase& c = GetParam();
    RecordScreen& screen = openNewRecording(true, c.camera);
    if (c.camera) {
        ASSERT_TRUE(waitUntil([&] { return screen.state()->cameraController() != nullptr; }, 60000));
    }
    failNextUploadAfter(c.uploadsBefore);
    recordFor(screen, 1000);
    const QString id = *screen.state()->activeMeetingId();
    emit screen.footer()->stopRequested();

    const QString text = takeFailureDialogText(screen);
    EXPECT_TRUE(text.contains(QString::fromLatin1(c.stageLabel))) << text.toStdString();
    const QString keptMic = QDir(keptFolder()).filePath(id + "-mic.wav");
    EXPECT_TRUE(text.contains("Local recording: " + keptMic)) << text.toStdString();
    const QStringList firstKept = screen.state()->keptPaths();
    // One file per source, including a source whose upload had already succeeded and one whose
    // upload had not been reached.
    ASSERT_EQ(firstKept.size(), c.camera ? 3 : 2);
    // Filled in the order of firstKept, so that index i below compares a path with its own earlier
    // digest.
    QList<QByteArray> digests;
    for (const QString& path : firstKept)
        digests << fileDigest(path);
    EXPECT_EQ(meeting(id)["meeting"]["status"], "recording");

    // A second take on the same screen, whose finish fails the same way: new files, the first
    // take untouched, and the message names where the second one was kept.
    if (c.camera) {
        // The camera opens again only once the failed finish has settled.
        ASSERT_TRUE(waitForIdle(screen));
        emit screen.cameraArea()->tryAgainRequested();
        ASSERT_TRUE(waitUntil([&] { return screen.state()->cameraController() != nullptr; }, 60000));
    }
    // The faults queued for the first finish are used up, so the second needs its own.
    failNextUploadAfter(c.uploadsBefore);
    recordFor(screen, 2000);
    // The second take belongs to the same meeting, so its files need names that differ from the
    // first take's: -mic.wav is followed by -mic-2.wav.
    EXPECT_EQ(*screen.state()->activeMeetingId(), id);
    emit screen.footer()->stopRequested();
    const QString second = takeFailureDialogText(screen);
    const QString keptMic2 = QDir(keptFolder()).filePath(id + "-mic-2.wav");
    EXPECT_TRUE(second.contains("Local recording: " + keptMic2)) << second.toStdString();
    for (int i = 0; i < firstKept.size(); ++i)
        EXPECT_EQ(fileDigest(firstKept[i]), digests[i]) << firstKept[i].toStdString();
    EXPECT_EQ(countRequests("POST", "^/v1/meetings$"), 1);
    ASSERT_TRUE(waitForIdle(screen));

    // Later, from the library: the offer, then the finish from the kept files.
    emit screen.titleBar()->closeRequested();
    ASSERT_TRUE(waitUntil([&] { return router().location() == "/"; }));
    auto* home = dynamic_cast<HomeScreen*>(router().currentPage());
    ASSERT_NE(home, nullptr);
    // Id and status are the two fields the test fills in; openMeeting is called directly in place
    // of a click on the list.
    Meeting listed;
    listed.id = id;
    listed.status = MeetingStatus::recording;
    home->openMeeting(listed);
    ASSERT_TRUE(waitUntil([&] { return home->audioUploadedDialog() != nullptr; }));
    QPushButton* upload = home->audioUploadedDialog()->uploadSavedButton();
    ASSERT_NE(upload, nullptr);
    // Measured now, because a successful upload removes the kept file.
    const qint64 keptMic2Size = QFileInfo(keptMic2).size();
    // Counting from the uploads logged so far spares the test from assuming whether failed ones
    // are logged too.
    const json before = serverLog();
    upload->click();
    // The finish runs on this meeting's recording screen and then returns home. Both places are
    // awaited in turn, because the location is already "/" when the button is clicked and waiting
    // for that alone could succeed too early.
    ASSERT_TRUE(waitUntil([&] { return router().location() == "/record/" + id; }));
    ASSERT_TRUE(waitUntil([&] { return router().location() == "/"; }, 120000));
    const json uploads = serverLog()["uploads"];
    const size_t earlier = before["uploads"].size();
    // The set is uploaded from its beginning, even where an earlier finish got some sources
    // through, and it is the newest take that is sent.
    ASSERT_EQ(uploads.size(), earlier + (c.camera ? 3 : 2));
    EXPECT_EQ(uploads[earlier]["fileName"], (id + "-mic-2.wav").toStdString());
    EXPECT_EQ(uploads[earlier]["size"].get<qint64>(), keptMic2Size);
    EXPECT_NE(meeting(id)["meeting"]["status"], "recording");
    // The meeting is on the server now: none of its kept takes is left behind.
    EXPECT_FALSE(QFileInfo::exists(keptMic2));
    EXPECT_FALSE(QFileInfo::exists(keptMic));
    EXPECT_FALSE(findKeptRecording(id));
}

// The lambda at the end makes the test names end in /microphone and /system instead of /0 and /1.
INSTANTIATE_TEST_SUITE_P(Stages, UploadFailure,
                         ::testing::Values(UploadFailureCase{"microphone", 0, false,
                                                             "Uploading microphone audio"},
                                           UploadFailureCase{"system", 1, false, "Uploading meeting audio"}),
                         [](const auto& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(CameraStages, UploadFailure,
                         ::testing::Values(UploadFailureCase{"video", 2, true, "Uploading video"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Two kinds of time run side by side: the screen's clock is the variable now and moves when the
// test moves it, while the files grow in real time. So the clock can be checked exactly and the
// sound by its bytes.
TEST_F(RecordScreenTest, APauseHoldsTheClockWhileMeetingAudioRecordsOn)
{
    RecordScreen& screen = openNewRecording(true);
    RecordScreenState* state = screen.state();
    qint64 now = 5'000'000;
    state->setClock([&now] { return now; });
    // A short interval lets the elapsed time follow a jump of the clock soon after it is made.
    state->elapsedTimer()->setInterval(10);
    ASSERT_TRUE(waitForIdle(screen));
    emit screen.footer()->startRequested();
    ASSERT_TRUE(waitUntil([&] { return state->isRecording() && state->micPath(); }, 60000));
    const QString mic = *state->micPath();
    const QString system = *state->systemAudioPath();
    // Half a second of sound at 88200 bytes per second, so the microphone is known to be
    // delivering before it is paused.
    ASSERT_TRUE(waitUntil([&] { return QFileInfo(mic).size() > 44 + 44100; }, 60000));

    // These 2000 ms count. The 10000 added during the pause must not, and the 1000 after it must,
    // so the elapsed time ends at exactly 2000 + 1000 = 3000.
    now += 2000;
    emit screen.footer()->pauseToggled();
    ASSERT_TRUE(waitUntil([&] { return state->isPaused(); }));
    EXPECT_EQ(state->footerStatus(), "Paused");
    // The sizes at the pause are the baseline: the system file must grow by 2 * 192000 = 384000
    // bytes while the microphone file may gain 22050, a quarter of a second.
    const qint64 micPaused = QFileInfo(mic).size();
    const qint64 systemPaused = QFileInfo(system).size();
    // Two seconds of meeting audio while the microphone holds still.
    ASSERT_TRUE(waitUntil([&] { return QFileInfo(system).size() >= systemPaused + 2 * 192000; }, 60000));
    EXPECT_LE(QFileInfo(mic).size(), micPaused + 44100 / 2); // at most what was in flight

    now += 10000;
    emit screen.footer()->pauseToggled();
    ASSERT_TRUE(waitUntil([&] { return !state->isPaused(); }));
    now += 1000;
    ASSERT_TRUE(waitUntil([&] { return state->elapsedMs() == 3000; })) << state->elapsedMs();
    // Half a second more in the same file shows that resuming continues it and does not begin
    // another.
    ASSERT_TRUE(waitUntil([&] { return QFileInfo(mic).size() > micPaused + 44100; }, 60000));
    emit screen.footer()->stopRequested();
    ASSERT_TRUE(waitUntil([&] { return router().location() == "/"; }, 120000));

    // The pause lasted for at least the two seconds of system audio counted above. Asking for 1.5
    // leaves slack for sound in flight and for sources that do not start together.
    EXPECT_GT(wavSeconds(system), wavSeconds(mic) + 1.5) << wavSeconds(system) << " " << wavSeconds(mic);
}

// One way of changing a setup control without a mouse click, with a check for each side it has to
// reach.
struct SetupChange
{
    const char* name;
    // Changes the control without a click; returns the control.
    std::function<QWidget*(RecordSetupPanel&)> change;
    // The state's value after the change, and what the control shows.
    std::function<bool(const RecordScreenState&)> stateTookIt;
    std::function<bool(const RecordSetupPanel&)> controlShowsIt;
};

// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of
// SetupChange. Without it a failing case would be printed as raw bytes.
void PrintTo(const SetupChange& change, std::ostream* out)
{
    *out << change.name;
}

class SetupChangedWithoutAClick : public RecordScreenTest, public ::testing::WithParamInterface<SetupChange>
{};

TEST_P(SetupChangedWithoutAClick, ReachesTheStateAndTheControlShowsIt)
{
    // Created before the screen opens, so that the folder is there when the screen asks for the
    // list.
    const auto folder =
        m_server.call("POST", "/v1/folders", m_token, json{{"name", "Team"}, {"parentId", nullptr}});
    ASSERT_LT(folder.status, 300) << folder.raw;
    RecordScreen& screen = openNewRecording(false);
    RecordScreenState* state = screen.state();
    RecordSetupPanel* panel = screen.setupPanel();
    ASSERT_TRUE(waitForIdle(screen));
    // The box has one entry more than the server has folders. The folder case selects index 1,
    // which exists once "Team" has arrived.
    ASSERT_TRUE(waitUntil([&] { return panel->folderBox()->count() == 2; }));

    // The screen opened with meeting audio and camera off and no folder, so the checks cannot pass
    // on the initial values. They follow without a wait: the change has to arrive within the call.
    GetParam().change(*panel);
    EXPECT_TRUE(GetParam().stateTookIt(*state));
    EXPECT_TRUE(GetParam().controlShowsIt(*panel));
}

TEST_F(RecordScreenTest, MeetingAudioSwitchedOnByAssistiveTechnologyIsRecorded)
{
    RecordScreen& screen = openNewRecording(false);
    ASSERT_TRUE(waitForIdle(screen));
    toggleAsAssistiveTechnology(screen.setupPanel()->systemAudioSwitch());
    // Fatal, so that a switch that did not reach the state is reported here and not after a
    // recording.
    ASSERT_TRUE(screen.state()->includeSystemAudio());
    recordFor(screen, 1000);
    EXPECT_TRUE(screen.state()->systemAudioPath().has_value()) << "the recording asked for meeting audio";
}

TEST_F(RecordScreenTest, ASwitchChangedWhileRecordingShowsTheStatesValueAgain)
{
    RecordScreen& screen = openNewRecording(false);
    recordFor(screen, 1000);
    ToggleSwitch* meetingAudio = screen.setupPanel()->systemAudioSwitch();
    meetingAudio->toggle(); // the panel is disabled, but a program can still flip it
    // There is no wait in between: the state must refuse the change and the switch must be set
    // back before toggle() returns.
    EXPECT_FALSE(screen.state()->includeSystemAudio());
    EXPECT_FALSE(meetingAudio->isChecked()) << "the switch shows what the recording does";
}

// Each entry pairs a change with predicates that read back the same setting, so a new control
// needs its own three lambdas and a name unique in this list.
INSTANTIATE_TEST_SUITE_P(
    Controls, SetupChangedWithoutAClick,
    ::testing::Values(
        SetupChange{"MeetingAudioToggleAction",
                    [](RecordSetupPanel& panel) {
                        toggleAsAssistiveTechnology(panel.systemAudioSwitch());
                        return panel.systemAudioSwitch();
                    },
                    [](const RecordScreenState& state) { return state.includeSystemAudio(); },
                    [](const RecordSetupPanel& panel) { return panel.systemAudioSwitch()->isChecked(); }},
        SetupChange{"CameraToggleAction",
                    [](RecordSetupPanel& panel) {
                        toggleAsAssistiveTechnology(panel.cameraSwitch());
                        return panel.cameraSwitch();
                    },
                    [](const RecordScreenState& state) { return state.includeCamera(); },
                    [](const RecordSetupPanel& panel) { return panel.cameraSwitch()->isChecked(); }},
        SetupChange{"FolderChosenProgrammatically",
                    [](RecordSetupPanel& panel) {
                        // A screen reader selecting an item of the box's list sets its current index.
                        panel.folderBox()->setCurrentIndex(1);
                        return panel.folderBox();
                    },
                    [](const RecordScreenState& state) { return state.folderId().has_value(); },
                    [](const RecordSetupPanel& panel) { return panel.folderBox()->currentIndex() == 1; }}),
    [](const ::testing::TestParamInfo<SetupChange>& info) { return std::string(info.param.name); });

TEST_F(RecordScreenTest, ReopenedMeetingIsRecordedIntoWithoutCreatingAnother)
{
    const QString id = createServerMeeting("Left open");
    // The empty extra carries no RecordSettings; the meeting is identified by the path alone.
    RecordScreen& screen = openRecord("/record/" + id, {});
    recordFor(screen, 1000);
    EXPECT_EQ(*screen.state()->activeMeetingId(), id);
    emit screen.footer()->stopRequested();
    ASSERT_TRUE(waitUntil([&] { return router().location() == "/"; }, 120000));
    EXPECT_EQ(countRequests("POST", "^/v1/meetings$"), 1) << "only the test's own";
    const json uploads = serverLog()["uploads"];
    // The meeting was created with camera and meeting audio off, so the microphone file is the one
    // upload.
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0]["meetingId"], id.toStdString());
}

TEST_F(RecordScreenTest, NameEditsSendOneUpdateAndNoFolderSendsNothing)
{
    const QString id = createServerMeeting("Left open");
    RecordScreen& screen = openRecord("/record/" + id, {});
    ASSERT_TRUE(waitForIdle(screen));
    QLineEdit* name = screen.setupPanel()->nameEdit();
    // Five separate edits; a request for each would give five PATCHes instead of the one expected
    // below.
    for (const char* typed : {"P", "l", "a", "n", "s"})
        QTest::keyClicks(name, QString::fromLatin1(typed));
    ASSERT_TRUE(waitUntil([&] { return !screen.state()->nameDebounce()->isActive(); }));
    // Anchored at both ends to match the meeting itself and not paths beneath it such as /process.
    const std::string path = "^/v1/meetings/" + id.toStdString() + "$";
    // Waiting for at least one, not exactly one, leaves a surplus request to be caught by the
    // exact check further down.
    ASSERT_TRUE(waitUntil([&] { return countRequests("PATCH", path) >= 1; }));
    ASSERT_TRUE(waitUntil([&] { return meeting(id)["meeting"]["displayName"] == "Plans"; }));
    EXPECT_EQ(countRequests("PATCH", path), 1);

    // The meeting has no folder yet, so choosing none changes nothing and must not reach the
    // server.
    emit screen.setupPanel()->folderChanged(std::nullopt);
    EXPECT_EQ(screen.state()->folderId(), std::nullopt);
    // Whatever the choice sent would have been sent by now: the name's one update is still all.
    const auto folder =
        m_server.call("POST", "/v1/folders", m_token, json{{"name", "Team"}, {"parentId", nullptr}});
    ASSERT_LT(folder.status, 300) << folder.raw;
    EXPECT_EQ(countRequests("PATCH", path), 1);
    // A real folder sent through the same signal does produce a request, which shows that the
    // silence above came from the unchanged value and not from a signal nobody handles.
    emit screen.setupPanel()->folderChanged(QString::fromStdString(folder.body["id"].get<std::string>()));
    ASSERT_TRUE(waitUntil([&] { return meeting(id)["meeting"]["folderId"] == folder.body["id"]; }));
    EXPECT_EQ(countRequests("PATCH", path), 2);
}

TEST_F(RecordScreenTest, CloseWhileRecordingAsksAndLeavingKeepsCompleteFiles)
{
    RecordScreen& screen = openNewRecording(true);
    recordFor(screen, 1000);
    RecordScreenState* state = screen.state();
    const QString id = *state->activeMeetingId();

    emit screen.titleBar()->closeRequested();
    ASSERT_TRUE(waitUntil([&] { return screen.leaveDialog() != nullptr; }));
    // Cancelling has to leave things as they were: the recording goes on and the location stays,
    // so that the close can be requested again below.
    screen.leaveDialog()->findChild<QPushButton*>("cancelButton")->click();
    ASSERT_TRUE(waitUntil([&] { return screen.leaveDialog() == nullptr; }));
    EXPECT_TRUE(state->isRecording());
    EXPECT_EQ(router().location(), "/record");

    emit screen.titleBar()->closeRequested();
    ASSERT_TRUE(waitUntil([&] { return screen.leaveDialog() != nullptr; }));
    screen.leaveDialog()->findChild<QPushButton*>("leaveButton")->click();
    ASSERT_TRUE(waitUntil([&] { return router().location() == "/"; }, 60000));

    const std::optional<KeptRecording> kept = findKeptRecording(id);
    ASSERT_TRUE(kept);
    ASSERT_TRUE(kept->systemAudioPath);
    for (const QString& path : kept->paths()) {
        const WavHeader header = readWavHeader(path);
        // The RIFF size counts what follows its first 8 bytes: 36 bytes of header plus the data,
        // so 88236 for 88200 bytes of sound. A header not completed at the end of the recording
        // would fail here.
        EXPECT_EQ(header.riffSize, header.dataLength + 36) << path.toStdString();
        EXPECT_GT(header.dataLength, 0u);
        // An outside reader has to agree with the header's length to within a millisecond.
        EXPECT_NEAR(soxDurationSeconds(path), double(header.dataLength) / header.byteRate, 1e-3);
    }
    EXPECT_TRUE(serverLog()["uploads"].empty());
    EXPECT_EQ(meeting(id)["meeting"]["status"], "recording");
}

TEST_F(RecordScreenTest, ClosingTheWindowWhileRecordingStopsTheSourcesCleanly)
{
    RecordScreen& screen = openNewRecording(true);
    recordFor(screen, 1000);
    // Copied out first: the reset below destroys the screen with its state, and router() has no
    // container to read from after it.
    const QString id = *screen.state()->activeMeetingId();
    m_container.reset(); // the window and everything in it

    // Keeping the files may finish after the window is gone, so they are polled for. The system
    // path is part of the condition in case the microphone's file turns up first.
    ASSERT_TRUE(waitUntil(
        [&] {
            const auto kept = findKeptRecording(id);
            return kept && kept->systemAudioPath;
        },
        60000));
    const KeptRecording kept = *findKeptRecording(id);
    for (const QString& path : kept.paths()) {
        const WavHeader header = readWavHeader(path);
        EXPECT_EQ(header.riffSize, header.dataLength + 36) << path.toStdString();
        EXPECT_GT(header.dataLength, 0u);
    }
}

TEST_F(RecordScreenTest, ASourceThatFailsToStartStopsTheMicrophoneAndTrashesTheMeeting)
{
    // A host without the system-audio service: meeting audio fails once the microphone runs.
    static auto* bareMessenger = new InProcessMessenger; // capture clients may outlive the test
    InProcessMessenger& bare = *bareMessenger;
    // Replaces the messenger the fixture installed, before the screen that will use it is opened.
    m_container->read(hostMessengerProvider).set(&bare);
    RecordScreen& screen = openNewRecording(true);
    RecordScreenState* state = screen.state();
    ASSERT_TRUE(waitForIdle(screen));
    emit screen.footer()->startRequested();
    ASSERT_TRUE(waitUntil([&] { return state->errorMessage().has_value(); }, 60000));
    EXPECT_TRUE(state->errorMessage()->startsWith("Failed to start recording: "))
        << state->errorMessage()->toStdString();
    EXPECT_FALSE(state->isRecording());
    ASSERT_TRUE(waitForIdle(screen));
    // The path outlives the failed start, which lets the test inspect the file and later tell the
    // next one from it.
    const QString firstMic = *state->micPath();
    EXPECT_TRUE(waitUntil([&] { return !state->activeMeetingId(); })) << "trashed on the server";

    // The microphone was stopped there: its file is whole, and the session records again.
    const WavHeader header = readWavHeader(firstMic);
    EXPECT_EQ(header.riffSize, header.dataLength + 36);
    m_container->read(hostMessengerProvider).set(nullptr);
    // With meeting audio off, the second start no longer needs the service that failed, and it
    // leads to a single upload.
    state->onIncludeSystemAudioChanged(false);
    recordFor(screen, 1000);
    EXPECT_NE(*state->micPath(), firstMic);
    emit screen.footer()->stopRequested();
    ASSERT_TRUE(waitUntil([&] { return router().location() == "/"; }, 120000));
    EXPECT_EQ(serverLog()["uploads"].size(), 1u);
    // One for the trashed meeting and one for the recording that followed: a trashed meeting is
    // not used again.
    EXPECT_EQ(countRequests("POST", "^/v1/meetings$"), 2);
}

} // namespace
} // namespace vorlen::test
