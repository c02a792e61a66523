// The playback controller on real libmpv players, with media downloaded from the reference server.

#include "loopback_http_peer.h"
#include "playback_test_support.h"
#include "run_task.h"
#include "vorlen_api_client/media_kind.h"
#include "vorlen_api_client/vorlen_api_client.h"
#include "vorlen_client/l10n/vorlen_l10n.h"
#include "vorlen_client/services/playback/media_player.h"
#include "vorlen_client/services/playback/meeting_media_files.h"
#include "vorlen_client/services/playback/meeting_playback_controller.h"
#include "vorlen_client/utils/state_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdlib>

namespace vorlen::test {
namespace {

// Each test gets its own client, temporary folder and controller, all working against the server
// that the base class provides. A test uploads a generated tone, downloads it into m_dir and hands
// the resulting path to load(). Opening, playing and player seeks finish later on the event loop,
// so tests run load() through runTask and poll with waitUntil instead of checking straight after a
// call.
class MeetingPlaybackControllerTest : public PlaybackServerTest
{
protected:
    // The base class is built before m_client, so baseUrl() and m_token can already be used here.
    MeetingPlaybackControllerTest() : m_client(baseUrl())
    {
        m_client.setToken(QString::fromStdString(m_token));
    }

    // A meeting with a tone of the given length as its microphone recording, downloaded.
    QString downloadedTone(int milliseconds)
    {
        // The upload has to come first, because the download asks the server for the microphone
        // file of this same meeting id.
        const QString id = createMeeting("Tone");
        upload(id, "microphone", toneWav(milliseconds), "microphone.wav", "audio/wav");
        return runTask(meeting_media_files::download(m_client, m_dir.path(), id, MediaKind::microphone));
    }

    VorlenApiClient m_client;
    QTemporaryDir m_dir;
    // Declared last and so destroyed first: the controller goes before m_dir deletes the folder
    // holding the files it opened.
    MeetingPlaybackController m_controller;
};

TEST_F(MeetingPlaybackControllerTest, ADownloadedRecordingPlaysSeeksAndPausesOnOneTimeline)
{
    const QString path = downloadedTone(3000);
    EXPECT_TRUE(path.endsWith(QStringLiteral("-microphone.wav"))) << path.toStdString();
    // The mask 0x0777 keeps Qt's user, group and other digits and drops the owner digit. Taking
    // out user read and write must then leave nothing: mode 0600 gives 0x0600 and ends at 0, while
    // 0644 gives 0x0644 and would leave 0x0044.
    EXPECT_EQ(QFileInfo(path).permissions() & 0x0777 &
                  ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser),
              QFile::Permissions{})
        << "readable by the user only";

    int changes = 0;
    QObject::connect(&m_controller, &MeetingPlaybackController::changed, [&changes] { ++changes; });
    // The length given here, 1234, is deliberately not that of the 3000 ms tone, so the duration
    // check below can tell which of the two the controller uses.
    runTask(m_controller.load(1234, path, std::nullopt));
    EXPECT_FALSE(m_controller.isLoading());
    // The streamed message is evaluated only when the check fails, that is when there is an error
    // to dereference.
    EXPECT_FALSE(m_controller.error()) << m_controller.error()->toStdString();
    ASSERT_TRUE(m_controller.hasMedia());
    EXPECT_NEAR(double(m_controller.durationMs()), 3000, 50)
        << "the file's own length wins over the given one";
    EXPECT_EQ(m_controller.positionMs(), 0);
    EXPECT_FALSE(m_controller.isPlaying()) << "opening never starts playback";
    // A lower bound, so extra notifications during opening do not break the test.
    EXPECT_GE(changes, 2);

    m_controller.togglePlay();
    // A position above zero is required as well, which shows the timeline moving and not just a
    // flag that flipped.
    ASSERT_TRUE(waitUntil([&] { return m_controller.isPlaying() && m_controller.positionMs() > 0; }));

    m_controller.togglePlay();
    ASSERT_TRUE(waitUntil([&] { return !m_controller.isPlaying(); }));

    // The controller's own position takes the target at once, while the player follows later.
    // Hence the exact check comes straight after the call and the player's position is polled with
    // a tolerance.
    m_controller.seek(2000);
    EXPECT_EQ(m_controller.positionMs(), 2000);
    // Paused, mpv may report the seek target less its audio output buffer (up to ~0.2 s).
    ASSERT_TRUE(waitUntil([&] { return std::abs(m_controller.audioPlayer()->position() - 2000) < 250; }))
        << "at " << m_controller.audioPlayer()->position();

    // Seeks are clamped to the range from 0 to the duration: -500 becomes 0, and 15 s past the end
    // becomes the end.
    m_controller.seek(-500);
    EXPECT_EQ(m_controller.positionMs(), 0);
    m_controller.seek(m_controller.durationMs() + 15000);
    EXPECT_EQ(m_controller.positionMs(), m_controller.durationMs());

    // Played to the end the player stays there, paused, and can be sought again.
    m_controller.seek(m_controller.durationMs() - 300);
    m_controller.togglePlay();
    // Playing and stopping again may both arrive in one turn: only the end state is awaited.
    ASSERT_TRUE(waitUntil([&] {
        // Not playing is also true just after togglePlay, before playback has begun, so the
        // position must be checked too. Playback starts 300 ms before the end, at about 2700 of
        // 3000, and the wait needs at least 2900, which the starting point cannot satisfy.
        return !m_controller.isPlaying() && m_controller.positionMs() >= m_controller.durationMs() - 100;
    }));
    m_controller.seek(500);
    ASSERT_TRUE(waitUntil([&] { return m_controller.positionMs() == 500; }));
}

TEST_F(MeetingPlaybackControllerTest, BothFilesOpenThePlayingVideoIsPulledBackToTheAudio)
{
    const QString audio = downloadedTone(4000);
    // The same recording stands in for the camera file: the controller treats it as video.
    const QString video = m_dir.filePath(QStringLiteral("video.wav"));
    ASSERT_TRUE(QFile::copy(audio, video));
    // With 0 as the given length, the timeline's length has to come from the files.
    runTask(m_controller.load(0, audio, video));
    ASSERT_FALSE(m_controller.error());
    ASSERT_NE(m_controller.videoPlayer(), nullptr);

    m_controller.togglePlay();
    ASSERT_TRUE(waitUntil([&] { return m_controller.isPlaying(); }));
    // Seeks the video through its own player, past the controller, which puts it up to 3.5 s ahead
    // of the audio that has just started. The wait then needs the gap to shrink to videoDriftMs or
    // less.
    m_controller.videoPlayer()->seek(3500);
    ASSERT_TRUE(waitUntil([&] {
        return std::abs(m_controller.videoPlayer()->position() - m_controller.positionMs()) <=
               MeetingPlaybackController::videoDriftMs;
    }));
    m_controller.togglePlay();
    ASSERT_TRUE(waitUntil([&] { return !m_controller.isPlaying(); }));
}

TEST_F(MeetingPlaybackControllerTest, AVideoAloneDrivesTheTimeline)
{
    const QString video = downloadedTone(2000);
    // The tone is passed in the video slot with no audio path, so there is no audio player, and
    // both duration and position must come from the video player.
    runTask(m_controller.load(0, std::nullopt, video));
    ASSERT_FALSE(m_controller.error());
    EXPECT_EQ(m_controller.audioPlayer(), nullptr);
    EXPECT_NEAR(double(m_controller.durationMs()), 2000, 50);
    m_controller.togglePlay();
    ASSERT_TRUE(waitUntil([&] { return m_controller.isPlaying() && m_controller.positionMs() > 0; }));
}

TEST_F(MeetingPlaybackControllerTest, WithoutFilesTheTimelineStillMovesButNothingPlays)
{
    // Without a file to measure, the given 5000 is the duration and also the upper bound for
    // seeking, so 7000 ends at 5000.
    runTask(m_controller.load(5000, std::nullopt, std::nullopt));
    EXPECT_FALSE(m_controller.hasMedia());
    EXPECT_EQ(m_controller.durationMs(), 5000);
    m_controller.togglePlay();
    EXPECT_FALSE(m_controller.isPlaying());
    m_controller.seek(7000);
    EXPECT_EQ(m_controller.positionMs(), 5000);

    // A duration of 0 means the length is unknown, not that the timeline is empty: a seek to 7000
    // is kept as it is.
    runTask(m_controller.load(0, std::nullopt, std::nullopt));
    m_controller.seek(7000);
    EXPECT_EQ(m_controller.positionMs(), 7000) << "no length: nothing bounds the playhead from above";
}

TEST_F(MeetingPlaybackControllerTest, AnUnplayableFileSetsTheErrorAndOpensNothing)
{
    const QString path = m_dir.filePath(QStringLiteral("broken.mp4"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(4096, 'x'));
    // QFile buffers what is written; closing puts all 4096 bytes on disk before the player opens
    // the path.
    file.close();

    // A file that cannot be opened is reported through error() once the load has ended. No player
    // is kept, and the duration falls back to the given 8000.
    runTask(m_controller.load(8000, path, std::nullopt));
    EXPECT_FALSE(m_controller.isLoading());
    ASSERT_TRUE(m_controller.error());
    EXPECT_FALSE(m_controller.error()->isEmpty());
    EXPECT_FALSE(m_controller.hasMedia());
    EXPECT_EQ(m_controller.audioPlayer(), nullptr);
    EXPECT_EQ(m_controller.durationMs(), 8000);

    // The next load starts clean.
    runTask(m_controller.load(8000, std::nullopt, std::nullopt));
    EXPECT_FALSE(m_controller.error());
}

TEST_F(MeetingPlaybackControllerTest, ANewerLoadWinsOverOneStillOpening)
{
    const QString first = downloadedTone(1000);
    const QString second = downloadedTone(2000);
    // The first task is held while the second load runs to its end and is awaited only afterwards.
    // Both have therefore finished before the checks, and a late result of the first would show up
    // as the wrong path, a 1000 ms duration or an error.
    auto earlier = m_controller.load(0, first, std::nullopt);
    runTask(m_controller.load(0, second, std::nullopt));
    runTask(std::move(earlier));
    EXPECT_FALSE(m_controller.error()) << "the replaced load's failure is not this one's";
    EXPECT_EQ(m_controller.audioPath(), second);
    EXPECT_NEAR(double(m_controller.durationMs()), 2000, 50);
}

TEST_F(MeetingPlaybackControllerTest, AfterDisposeNothingChangesAndNothingIsOpened)
{
    const QString path = downloadedTone(1000);
    runTask(m_controller.load(0, path, std::nullopt));
    int changes = 0;
    // Connected after the load has finished, so the count covers dispose() and what follows it.
    // The zero expected below means that dispose() itself does not emit changed either.
    QObject::connect(&m_controller, &MeetingPlaybackController::changed, [&changes] { ++changes; });
    m_controller.dispose();
    EXPECT_EQ(m_controller.audioPlayer(), nullptr);
    // After dispose(), load() must still return a task that completes, but without opening a
    // player. The seek, the error report and the toggle must be ignored in the same way.
    runTask(m_controller.load(0, path, std::nullopt));
    m_controller.seek(300);
    m_controller.reportError(QStringLiteral("late"));
    m_controller.togglePlay();
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(m_controller.audioPlayer(), nullptr);
    EXPECT_FALSE(m_controller.error());
}

TEST_F(MeetingPlaybackControllerTest, DestroyedWhileOpeningEndsQuietly)
{
    const QString path = downloadedTone(1000);
    // Held by pointer because the test has to destroy the controller in mid-load, which the
    // fixture's own member does not allow.
    auto controller = std::make_unique<MeetingPlaybackController>();
    auto pending = controller->load(0, path, std::nullopt);
    controller.reset();
    // The task outlives its controller. The test passes when the task ends without throwing or
    // touching the destroyed object, so there is nothing further to check.
    runTask(std::move(pending));
}

// One answer from the peer and the name it must lead to. A null contentType means the answer
// carries no type, and expectedSuffix is what follows "m42-" in the file name.
struct FileNameCase
{
    const char* contentType;
    QByteArray bytes;
    MediaKind kind;
    const char* expectedSuffix;
};

// Downloads from a scripted peer into a private folder of the test's own.
class MeetingMediaFilesTest : public ::testing::Test
{
protected:
    MeetingMediaFilesTest() : m_client(QString::fromStdString(m_peer.baseUrl())) {}

    // Answers only for the meeting id m42, so tests that expect a file must ask for that id.
    // Calling it again for the same kind changes what the next download receives.
    void serve(const char* kind, const char* contentType, const QByteArray& bytes)
    {
        std::vector<std::string> types;
        if (contentType)
            types.emplace_back(contentType);
        m_peer.on("GET", std::string("/v1/meetings/m42/media/") + kind, {200, bytes.toStdString(), types});
    }

    QString download(const QString& id, MediaKind kind)
    {
        return runTask(meeting_media_files::download(m_client, m_dir.path(), id, kind));
    }

    // Declared before m_client, whose constructor needs the peer's address.
    LoopbackHttpPeer m_peer;
    VorlenApiClient m_client;
    QTemporaryDir m_dir;
};

class MeetingMediaFileNameTest : public MeetingMediaFilesTest,
                                 public ::testing::WithParamInterface<FileNameCase>
{};

TEST_P(MeetingMediaFileNameTest, NamesTheFileAfterTheMeetingKindAndContent)
{
    const FileNameCase& c = GetParam();
    serve(c.kind == MediaKind::webcam ? "webcam" : "microphone", c.contentType, c.bytes);
    const QString path = download(QStringLiteral("m42"), c.kind);
    EXPECT_EQ(QFileInfo(path).fileName().toStdString(), std::string("m42-") + c.expectedSuffix);
    // Hidden files are listed too, so a leftover partial file would fail the check as well as a
    // wrong name.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QFileInfo(path).fileName()});
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), c.bytes);
}

// Content that tells nothing falls back to an extension for the kind: unknown bytes sent as
// application/octet-stream become microphone.mp3, and unknown bytes without a type become
// webcam.mp4.
INSTANTIATE_TEST_SUITE_P(
    Kinds, MeetingMediaFileNameTest,
    ::testing::Values(
        FileNameCase{"audio/wav", QByteArray("RIFF....WAVE"), MediaKind::microphone, "microphone.wav"},
        FileNameCase{"application/octet-stream", QByteArray("????"), MediaKind::microphone, "microphone.mp3"},
        FileNameCase{nullptr, QByteArray("????"), MediaKind::webcam, "webcam.mp4"},
        FileNameCase{"video/mp4", QByteArray("????"), MediaKind::webcam, "webcam.mp4"}));

// A disk without room is said in the user's words, and the download leaves nothing behind.
TEST_F(MeetingMediaFilesTest, ADiskWithoutRoomIsSaidInTheCatalogsWords)
{
    serve("microphone", "audio/wav", QByteArray(256 * 1024, 'w'));
    // Replaces the measured free space with 1024 bytes, less than the 262144 bytes served, so the
    // test needs no full disk.
    m_client.setFreeSpaceProbe([](const QString&) { return qint64(1024); });
    try {
        download(QStringLiteral("m42"), MediaKind::microphone);
        // Without this line a download that succeeds would let the test pass unnoticed.
        ADD_FAILURE() << "the download did not fail";
    } catch (const StateError& failure) {
        EXPECT_EQ(QString::fromUtf8(failure.what()), l10n().downloadNoSpace());
    }
    // Hidden entries count, so a partial file would be noticed. The entries "." and ".." must be
    // left out, or no folder would ever be empty.
    EXPECT_TRUE(QDir(m_dir.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}

TEST_F(MeetingMediaFilesTest, ReplacesAFileOfTheSameNameAndRefusesIdsThatAreNotFileNames)
{
    serve("microphone", "audio/wav", QByteArray("first"));
    const QString path = download(QStringLiteral("m42"), MediaKind::microphone);
    serve("microphone", "audio/wav", QByteArray("second"));
    EXPECT_EQ(download(QStringLiteral("m42"), MediaKind::microphone), path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("second"));

    // The two downloads above reached the peer. Clearing it lets the later check on requests()
    // speak for the refused ids alone.
    m_peer.clear();
    for (const char* id : {"../m1", "a/b", "", "..", "m1/../../x"})
        EXPECT_THROW(download(QString::fromLatin1(id), MediaKind::microphone), StateError) << id;
    EXPECT_TRUE(m_peer.requests().empty()) << "refused before any request";

    // This is the folder the application code picks for itself, not the test's m_dir; neither the
    // group nor others may read it.
    const QString folder = meeting_media_files::directory();
    EXPECT_EQ(QFileInfo(folder).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions{});
}

} // namespace
} // namespace vorlen::test
