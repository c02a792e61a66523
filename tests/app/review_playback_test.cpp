// The review screen's playback, marks and notes against the reference server, on real libmpv.

#include "app_test_fixture.h"
#include "vorlen_client/app_router.h"
#include "vorlen_client/framework/provider_container.h"
#include "vorlen_client/framework/router/router.h"
#include "vorlen_client/library/meetings_provider.h"
#include "vorlen_client/screens/review/playback/meeting_note_dialog.h"
#include "vorlen_client/screens/review/playback/meeting_playback_bar.h"
#include "vorlen_client/screens/review/playback/play_button.h"
#include "vorlen_client/providers/meeting_cues_controller.h"
#include "vorlen_client/providers/message_bar.h"
#include "vorlen_client/screens/review/review_screen.h"
#include "vorlen_client/services/playback/meeting_playback_controller.h"
#include "vorlen_client/services/playback/mpv_media_player.h"
#include "vorlen_client/shell/desktop_app_shell.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <cmath>
#include <httplib.h>
#include <nlohmann/json.hpp>

namespace vorlen::test {
namespace {

using nlohmann::json;

// Builds tones in memory, uploads them as a meeting's microphone recording and plays them in the
// real review screen, with sound output turned off. A test makes its meeting with
// meetingWithTone(), sets server faults if it needs them, and only then calls open(), since
// opening starts the download. From there it waits on the playback controller, the bundle or the
// cues, which all load on their own time. Checks compare the controller's state with what the bar,
// the message bar and the cue list show.
std::string toneWav(int milliseconds)
{
    const std::uint32_t rate = 16000;
    // The product has to fit 32 bits, which limits the length to about 268 seconds; the longest
    // tone here, 90000 ms, gives 1440000 samples.
    const std::uint32_t samples = rate * std::uint32_t(milliseconds) / 1000;
    std::string wav = "RIFF";
    auto le32 = [&wav](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            wav.push_back(char((v >> (8 * i)) & 0xff));
    };
    // This size counts everything after itself: 36 bytes of remaining header plus two bytes a
    // sample. For 3000 ms that is 48000 samples, 96000 data bytes and a value of 96036.
    le32(36 + samples * 2);
    wav += "WAVEfmt ";
    le32(16);
    // The length is given because the literal contains zero bytes; without it the string would end
    // at the first one.
    wav += std::string("\x01\x00\x01\x00", 4);
    le32(rate);
    le32(rate * 2);
    wav += std::string("\x02\x00\x10\x00", 4);
    wav += "data";
    le32(samples * 2);
    for (std::uint32_t i = 0; i < samples; ++i) {
        // The peak of 8000 stays well within 16 bits. The sample is then written low byte first,
        // as WAV requires.
        const auto sample = std::int16_t(8000 * std::sin(2 * M_PI * 440.0 * i / rate));
        wav.push_back(char(sample & 0xff));
        wav.push_back(char((sample >> 8) & 0xff));
    }
    return wav;
}

class ReviewPlaybackTest : public AppTest
{
protected:
    ReviewPlaybackTest() : m_container(makeContainer())
    {
        // mpv's null output drops the sound but keeps the timing, so the position advances on
        // machines without a sound device. It is set before the first player is created.
        MpvMediaPlayer::setAudioOutput(QStringLiteral("null"));
        m_token = signIn(*m_container, "playback@example.test").toStdString();
    }
    ~ReviewPlaybackTest() override { m_container.reset(); }

    Router& router() { return m_container->read(appRouterProvider).router(); }
    ReviewScreen& open(const QString& meetingId)
    {
        // The window is shown before the page is pushed, because isVisible() on the footer or the
        // error label is true only when their parents are shown too.
        router().view()->resize(1280, 820);
        router().view()->show();
        router().push(QStringLiteral("/review/") + meetingId);
        auto* screen = dynamic_cast<ReviewScreen*>(router().currentPage());
        EXPECT_NE(screen, nullptr);
        return *screen;
    }
    // A null body, the default, sends the request without one. A status of 300 or more fails the
    // test but does not stop it, and the body is returned all the same.
    json call(const std::string& method, const std::string& path, const json& body = nullptr)
    {
        const auto reply = body.is_null() ? m_server.call(method, path, m_token)
                                          : m_server.call(method, path, m_token, body);
        EXPECT_LT(reply.status, 300) << method << ' ' << path << ": " << reply.raw;
        return reply.body;
    }
    QString meetingWithTone(const std::string& name, int milliseconds)
    {
        const json meeting = call("POST", "/v1/meetings",
                                  {{"displayName", name},
                                   {"folderId", nullptr},
                                   {"includeCamera", false},
                                   {"includeSystemAudio", false}});
        const QString id = QString::fromStdString(meeting["id"].get<std::string>());
        // An item with empty file name and type is a plain form field, so "kind" goes along with
        // the file in one multipart request.
        httplib::MultipartFormDataItems items = {
            {"kind", "microphone", "", ""}, {"file", toneWav(milliseconds), "microphone.wav", "audio/wav"}};
        const auto reply = m_server.client()->Post("/v1/meetings/" + id.toStdString() + "/media",
                                                   {{"Authorization", "Bearer " + m_token}}, items);
        EXPECT_TRUE(reply && reply->status == 200);
        // Completes the processing by hand, so the meeting is ready for review when its id is
        // returned.
        call("POST", "/__test/process/" + id.toStdString() + "/complete", {{"status", "ready"}});
        return id;
    }
    QString message() { return m_container->read(messageBarProvider).text(); }

    std::unique_ptr<ProviderContainer> m_container;
    std::string m_token;
};

TEST_F(ReviewPlaybackTest, TheMeetingsRecordingOpensAndPlaysWithTheTranscriptFollowing)
{
    const QString id = meetingWithTone("Tone", 3000);
    ReviewScreen& screen = open(id);
    MeetingPlaybackController& playback = screen.playback();
    // Loading also ends on failure, so both conditions are needed to know that a recording is
    // open.
    ASSERT_TRUE(waitUntil([&] { return playback.hasMedia() && !playback.isLoading(); }));
    EXPECT_FALSE(playback.error());
    EXPECT_EQ(screen.state().loadedMeetingId(), id);
    ASSERT_TRUE(screen.shell()->floatingFooter()->isVisible());
    EXPECT_TRUE(screen.playbackBar()->playButton()->isEnabled());

    screen.playbackBar()->playButton()->click();
    // The position must move as well: the playing flag alone would not show that the player is
    // running.
    ASSERT_TRUE(waitUntil([&] { return playback.isPlaying() && playback.positionMs() > 0; }));
    screen.playbackBar()->playButton()->click();
    ASSERT_TRUE(waitUntil([&] { return !playback.isPlaying(); }));

    // A refetch of the same meeting keeps the open players.
    MediaPlayer* player = playback.audioPlayer();
    // The players are compared by address: a refetch that reopened the recording would put another
    // object in place of this one.
    screen.state().markBundleStale();
    ASSERT_TRUE(
        waitUntil([&] { return screen.state().bundle().value && !screen.state().bundle().isLoading(); }));
    EXPECT_EQ(playback.audioPlayer(), player);
}

TEST_F(ReviewPlaybackTest, AFailedDownloadLeavesTheTimelineAndShowsTheFailure)
{
    const QString id = meetingWithTone("Unreachable", 2000);
    // Set before the screen opens, since that starts the download. The count of -1 keeps the fault
    // in force until it is deleted below.
    call("POST", "/__test/faults",
         {{"method", "GET"}, {"path", "/media/microphone$"}, {"status", 500}, {"count", -1}});
    ReviewScreen& screen = open(id);
    MeetingPlaybackController& playback = screen.playback();
    ASSERT_TRUE(waitUntil([&] { return playback.error().has_value() && !playback.isLoading(); }));
    EXPECT_FALSE(playback.hasMedia());
    EXPECT_FALSE(screen.playbackBar()->playButton()->isEnabled());
    EXPECT_TRUE(screen.playbackBar()->errorLabel()->isVisible());

    // Once the server answers again, the next delivery of the bundle tries again.
    call("DELETE", "/__test/faults");
    screen.state().markBundleStale();
    ASSERT_TRUE(waitUntil([&] { return playback.hasMedia() && !playback.isLoading(); }));
    EXPECT_FALSE(playback.error());
}

TEST_F(ReviewPlaybackTest, BundleNotificationsDuringADownloadLetItFinishWithoutASecondOne)
{
    const QString id = meetingWithTone("Slow link", 2000);
    // The first download is slow; any second one would fail and show it.
    call("POST", "/__test/faults",
         {{"method", "GET"}, {"path", "/media/microphone$"}, {"delayMs", 3000}, {"count", 1}});
    // Posted second, because the slow answer above is meant for the first download and is used up
    // after one request.
    call("POST", "/__test/faults",
         {{"method", "GET"}, {"path", "/media/microphone$"}, {"status", 500}, {"count", -1}});
    ReviewScreen& screen = open(id);
    MeetingPlaybackController& playback = screen.playback();
    ASSERT_TRUE(waitUntil([&] { return screen.state().bundle().value.has_value(); }));
    // Waiting for each refetch before the next makes three separate notifications instead of one
    // merged one.
    for (int i = 0; i < 3; ++i) {
        screen.state().markBundleStale();
        ASSERT_TRUE(waitUntil([&] { return !screen.state().bundle().isLoading(); }));
    }
    // The Google status tells the screen too.
    m_container->read(googleStatusProvider).invalidate();
    ASSERT_TRUE(waitUntil([&] { return !m_container->read(googleStatusProvider).state().isLoading(); }));
    // Guards the premise of the test: all notifications have to fit into the 3000 ms delay, or
    // they would prove nothing about a running download.
    ASSERT_FALSE(playback.hasMedia()) << "the notifications came while the download ran";

    ASSERT_TRUE(waitUntil([&] { return playback.hasMedia() && !playback.isLoading(); }));
    EXPECT_FALSE(playback.error());
}

TEST_F(ReviewPlaybackTest, MarksAndNotesLandAtThePlayheadAndAreConfirmed)
{
    const QString id = meetingWithTone("Cues", 90000);
    ReviewScreen& screen = open(id);
    MeetingPlaybackController& playback = screen.playback();
    ASSERT_TRUE(waitUntil([&] { return playback.hasMedia() && !playback.isLoading(); }));
    // The cues load apart from the recording, so media being ready says nothing about them.
    ASSERT_TRUE(waitUntil([&] { return screen.cues().isLoaded(); }));

    // The odd 400 ms show the difference between storage and display: the cue keeps 65400 ms
    // exactly, while the message drops the fraction, 65 seconds being 01:05.
    playback.seek(65400);
    screen.addMark();
    ASSERT_TRUE(waitUntil([&] { return screen.cues().cues().size() == 1; }));
    EXPECT_EQ(screen.cues().cues().first().positionMs, 65400);
    EXPECT_EQ(message(), QStringLiteral("Marked at 01:05"));

    screen.addNote();
    MeetingNoteDialog* dialog = nullptr;
    // The dialog is looked up until it exists, and the assignment inside the condition keeps the
    // pointer for the steps below.
    ASSERT_TRUE(waitUntil([&] { return (dialog = screen.findChild<MeetingNoteDialog*>()) != nullptr; }));
    QTest::keyClicks(dialog->field(), QStringLiteral("Decision"));
    playback.seek(2000); // the playhead moved while the dialog was open
    dialog->saveButton()->click();
    ASSERT_TRUE(waitUntil([&] { return screen.cues().cues().size() == 2; }));
    // The note takes the playhead at saving, 2000 ms, not the 65400 ms at which the dialog opened.
    // It comes first although added last, so the list is ordered by position.
    EXPECT_EQ(screen.cues().cues().first().positionMs, 2000);
    EXPECT_EQ(screen.cues().cues().first().text, QStringLiteral("Decision"));
    EXPECT_EQ(message(), QStringLiteral("Note saved"));

    // A blank note adds nothing and says nothing.
    m_container->read(messageBarProvider).show(QString());
    screen.addNote();
    ASSERT_TRUE(waitUntil([&] { return (dialog = screen.findChild<MeetingNoteDialog*>()) != nullptr; }));
    QTest::keyClicks(dialog->field(), QStringLiteral("   "));
    dialog->saveButton()->click();
    ASSERT_TRUE(waitUntil([&] { return screen.findChild<MeetingNoteDialog*>() == nullptr; }));
    // Gives a late cue or message the chance to arrive, so that finding none below means
    // something.
    QApplication::processEvents();
    EXPECT_EQ(screen.cues().cues().size(), 2);
    EXPECT_TRUE(message().isEmpty());
}

} // namespace
} // namespace vorlen::test
