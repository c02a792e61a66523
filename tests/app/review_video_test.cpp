// The review screen's video against the reference server on real libmpv: the media player is
// loaded only when a review needs it; the stage, the floating window and the one surface they
// share; the video kept with the audio.

#include "app_test_fixture.h"
#include "test_media.h"
#include "vorlen_channels/in_process_messenger.h"
#include "vorlen_client/app_router.h"
#include "vorlen_client/framework/provider_container.h"
#include "vorlen_client/framework/router/router.h"
#include "vorlen_client/screens/review/playback/meeting_playback_bar.h"
#include "vorlen_client/screens/review/playback/meeting_video_picture_in_picture.h"
#include "vorlen_client/screens/review/playback/meeting_video_stage.h"
#include "vorlen_client/screens/review/playback/meeting_video_surface.h"
#include "vorlen_client/screens/review/playback/play_button.h"
#include "vorlen_client/screens/home/home_screen.h"
#include "vorlen_client/screens/review/review_screen.h"
#include "vorlen_client/services/playback/media_player.h"
#include "vorlen_client/services/playback/meeting_playback_controller.h"
#include "vorlen_client/services/playback/mpv_library.h"
#include "vorlen_client/services/playback/mpv_media_player.h"
#include "vorlen_client/services/playback/video_output.h"
#include "vorlen_client/vorlen_app.h"
#include "vorlen_client/widgets/icon_button.h"

#include <QApplication>
#include <QFile>
#include <QMouseEvent>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <httplib.h>
#include <nlohmann/json.hpp>

namespace vorlen::test {
namespace {

using nlohmann::json;

// Checks when the media library is loaded and how the review screen's video behaves once it is.
// The function here searches the process's own memory map on Linux for libmpv, which shows a load
// by whatever route it came. One fixture creates meetings with generated recordings, and a second
// adds a signed-in container and a way to open the screen with its media ready. The loading test
// needs a process in which no earlier test has loaded the library, while the others follow
// playback, the single video surface and leaving the screen. Player and renderer work
// asynchronously, so positions and frames are waited for.
bool mediaPlayerMapped()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return true; // cannot tell: count as loaded so the check fails loudly
    return maps.readAll().contains("libmpv");
}

class ReviewVideoTest : public AppTest
{
protected:
    // Set before a test can create a player, so the audio is played into mpv's null output and no
    // sound device is needed.
    ReviewVideoTest() { MpvMediaPlayer::setAudioOutput(QStringLiteral("null")); }

    // The token is a parameter because this fixture has no sign-in of its own: one test signs in
    // through a whole app, the derived fixture through its container.
    json call(const std::string& method, const std::string& path, const std::string& token,
              const json& body = nullptr)
    {
        const auto reply =
            body.is_null() ? m_server.call(method, path, token) : m_server.call(method, path, token, body);
        EXPECT_LT(reply.status, 300) << method << ' ' << path << ": " << reply.raw;
        return reply.body;
    }
    void upload(const std::string& token, const QString& id, const std::string& kind,
                const std::string& bytes, const std::string& fileName, const std::string& contentType)
    {
        httplib::MultipartFormDataItems items = {{"kind", kind, "", ""},
                                                 {"file", bytes, fileName, contentType}};
        const auto reply = m_server.client()->Post("/v1/meetings/" + id.toStdString() + "/media",
                                                   {{"Authorization", "Bearer " + token}}, items);
        // The reply is tested before its status is read, so a request that got no answer fails the
        // check and does not dereference nothing.
        EXPECT_TRUE(reply && reply->status == 200);
    }
    // A processed meeting with a generated camera video of that many frames (30 a second) and,
    // when asked, a microphone tone as long.
    QString meetingWithVideo(const std::string& token, const std::string& name, int frames, bool withAudio)
    {
        const json meeting = call("POST", "/v1/meetings", token,
                                  {{"displayName", name},
                                   {"folderId", nullptr},
                                   {"includeCamera", true},
                                   {"includeSystemAudio", false}});
        const QString id = QString::fromStdString(meeting["id"].get<std::string>());
        // Named after the meeting's id, so a test that makes two meetings does not overwrite the
        // first video.
        const QString made = m_videos.filePath(id + QStringLiteral(".mp4"));
        EXPECT_TRUE(writeTestVideo(made, frames));
        QFile file(made);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        upload(token, id, "webcam", file.readAll().toStdString(), "webcam.mp4", "video/mp4");
        // Multiplying first keeps the tone as long as the video: 240 * 1000 / 30 is 8000 ms, while
        // 1000 / 30 rounded down to 33 would give 7920.
        if (withAudio)
            upload(token, id, "microphone", toneWav(frames * 1000 / 30), "microphone.wav", "audio/wav");
        // Completed last, so that the recordings are already there when the meeting becomes ready.
        call("POST", "/__test/process/" + id.toStdString() + "/complete", token, {{"status", "ready"}});
        return id;
    }

    QTemporaryDir m_videos;
};

// Starts the whole application and looks at the memory map at three points: the first screen, the
// home screen and an opened review. Only at the last may the library be present.
TEST_F(ReviewVideoTest, StartingTheAppLoadsNoMediaPlayerUntilAReviewWithMediaOpens)
{
    // Once the library is in the process, the two negative checks below could no longer succeed,
    // so the test is skipped and not failed.
    if (MpvLibrary::isLoaded())
        GTEST_SKIP() << "an earlier test of this process loaded the media player";
    InProcessMessenger messenger;
    // The app is given a pointer to the messenger, which is declared first and is therefore
    // destroyed after it.
    VorlenApp app(makeContainer(), &messenger);
    app.resize(1280, 820);
    app.show();
    ASSERT_TRUE(waitUntil([&] { return app.isReady(); }));
    EXPECT_FALSE(mediaPlayerMapped()) << "the first screen";

    const std::string token = signIn(app.container(), "start@example.test").toStdString();
    Router& router = app.container().read(appRouterProvider).router();
    ASSERT_TRUE(waitUntil([&] { return dynamic_cast<HomeScreen*>(router.currentPage()) != nullptr; }));
    EXPECT_FALSE(mediaPlayerMapped()) << "the home screen";

    const QString id = meetingWithVideo(token, "Webcam", 30, false);
    router.push(QStringLiteral("/review/") + id);
    auto* review = dynamic_cast<ReviewScreen*>(router.currentPage());
    ASSERT_NE(review, nullptr);
    // The library is looked for only after the media has finished loading, since opening the page
    // merely begins that work.
    ASSERT_TRUE(waitUntil([&] { return review->playback().hasMedia() && !review->playback().isLoading(); }));
    EXPECT_TRUE(mediaPlayerMapped());
}

// Adds what the screen tests share: a signed-in container and an open() that, unlike a bare push,
// returns only once the recordings are loaded or the wait has failed.
class ReviewScreenVideoTest : public ReviewVideoTest
{
protected:
    ReviewScreenVideoTest() : m_container(makeContainer())
    {
        m_token = signIn(*m_container, "video@example.test").toStdString();
    }
    ~ReviewScreenVideoTest() override { m_container.reset(); }

    Router& router() { return m_container->read(appRouterProvider).router(); }
    // Returns null when the route did not lead to a review screen, so callers assert on the result
    // before using it. The media checks run only for a real screen.
    ReviewScreen* open(const QString& meetingId)
    {
        router().view()->resize(1280, 820);
        router().view()->show();
        router().push(QStringLiteral("/review/") + meetingId);
        auto* screen = dynamic_cast<ReviewScreen*>(router().currentPage());
        EXPECT_NE(screen, nullptr);
        if (screen) {
            EXPECT_TRUE(
                waitUntil([&] { return screen->playback().hasMedia() && !screen->playback().isLoading(); }));
            EXPECT_FALSE(screen->playback().error());
        }
        return screen;
    }
    // Handles the events a click leaves behind, so that moved, shown or hidden widgets have
    // settled before the test looks at them.
    void choose(IconButton* button)
    {
        button->click();
        QApplication::processEvents();
    }

    std::unique_ptr<ProviderContainer> m_container;
    std::string m_token;
};

// The audio leads and the video is corrected towards it. 240 frames at 30 a second give 8 seconds,
// enough for the seek to 3000 ms and a push 3000 ms beyond the audio.
TEST_F(ReviewScreenVideoTest, WithBothRecordingsTheVideoFollowsTheAudioWithin400ms)
{
    const QString id = meetingWithVideo(m_token, "Both", 240, true);
    ReviewScreen* screen = open(id);
    ASSERT_NE(screen, nullptr);
    MeetingPlaybackController& playback = screen->playback();
    ASSERT_NE(playback.audioPlayer(), nullptr);
    ASSERT_NE(playback.videoPlayer(), nullptr);
    ASSERT_NE(playback.videoOutput(), nullptr);
    EXPECT_EQ(playback.positionMs(), 0);
    EXPECT_FALSE(playback.isPlaying()) << "opened paused";
    EXPECT_TRUE(screen->videoStage()->isVisible());
    EXPECT_EQ(screen->state().videoMode(), MeetingVideoDisplayMode::collapsed);
    EXPECT_FALSE(screen->videoPictureInPicture()->isVisible());

    screen->playbackBar()->playButton()->click();
    // Waiting for more than 300 ms shows that the position really advances and that playing is not
    // just a flag.
    ASSERT_TRUE(waitUntil([&] { return playback.isPlaying() && playback.positionMs() > 300; }));
    playback.seek(3000);
    ASSERT_TRUE(waitUntil([&] { return playback.positionMs() >= 3000; }));
    // The distance is taken without its sign, so a video that runs ahead fails just like one that
    // lags.
    ASSERT_TRUE(waitUntil(
        [&] { return std::abs(playback.videoPlayer()->position() - playback.positionMs()) <= 400; }));

    // Pushed far ahead while paused (nothing corrects a paused video, so the push is seen for
    // sure), the video is pulled back to the audio once playing again.
    screen->playbackBar()->playButton()->click();
    // The pause must have taken effect before the push, or the correction during playback could
    // undo it unseen.
    ASSERT_TRUE(waitUntil([&] { return !playback.isPlaying(); }));
    playback.videoPlayer()->seek(playback.positionMs() + 3000);
    // Half of the 3000 ms push is enough here, which leaves room for a seek that does not land
    // exactly while still being well beyond the 400 ms allowed earlier.
    ASSERT_TRUE(waitUntil([&] { return playback.videoPlayer()->position() > playback.positionMs() + 1500; }));
    screen->playbackBar()->playButton()->click();
    // The bound is the controller's own drift constant, so the test follows if that value is
    // changed.
    ASSERT_TRUE(waitUntil([&] {
        return playback.isPlaying() && std::abs(playback.videoPlayer()->position() - playback.positionMs()) <=
                                           MeetingPlaybackController::videoDriftMs;
    })) << "video at "
        << playback.videoPlayer()->position() << ", audio at " << playback.positionMs();
}

// Moves the video through its three display modes and checks at each step that the same surface
// and the same output are reused, merely under another parent. 300 frames last 10 seconds, so the
// video can keep playing through the checks that need pictures.
TEST_F(ReviewScreenVideoTest, OneSurfaceMovesBetweenTheStageAndTheFloatingWindow)
{
    const QString id = meetingWithVideo(m_token, "Camera", 300, false);
    ReviewScreen* screen = open(id);
    ASSERT_NE(screen, nullptr);
    MeetingVideoStage* stage = screen->videoStage();
    MeetingVideoPictureInPicture* floating = screen->videoPictureInPicture();
    MeetingVideoSurface* surface = screen->videoSurface();
    VideoOutput* output = screen->playback().videoOutput();
    ASSERT_NE(output, nullptr);
    EXPECT_EQ(surface->output(), output);
    EXPECT_FALSE(surface->isVisible()) << "collapsed: the title bar alone";

    choose(stage->collapseButton());
    EXPECT_EQ(screen->state().videoMode(), MeetingVideoDisplayMode::inline_);
    ASSERT_TRUE(surface->isVisible());
    EXPECT_EQ(surface->parentWidget(), stage->videoArea());
    screen->playbackBar()->playButton()->click();
    ASSERT_TRUE(waitUntil([&] { return screen->playback().positionMs() > 300; }));
    // The frame must come in the surface's own size. The output learns of a resize a little later
    // than the widget, so this is waited for.
    ASSERT_TRUE(waitUntil([&] { return output->frame().size() == surface->size(); }));
    // Grabbing the widget tests what is actually painted, which a frame sitting in the output
    // would not prove.
    EXPECT_GT(litFraction(surface->grab().toImage()), 0.5) << "the playing video is on screen";

    choose(stage->pictureInPictureButton());
    EXPECT_EQ(screen->state().videoMode(), MeetingVideoDisplayMode::pictureInPicture);
    EXPECT_FALSE(stage->isVisible());
    ASSERT_TRUE(floating->isVisible());
    // Any depth inside the floating window will do, so this asks for an ancestor, where the stage
    // is checked for the exact parent.
    EXPECT_TRUE(floating->isAncestorOf(surface));
    EXPECT_EQ(surface->output(), output) << "the same pictures, not a second renderer";
    EXPECT_EQ(surface->size(), QSize(240, 135));
    EXPECT_EQ(floating->pos(), QPoint(16, 16));
    ASSERT_TRUE(waitUntil([&] { return output->frame().size() == QSize(240, 135); }));
    EXPECT_GT(litFraction(surface->grab().toImage()), 0.5);

    // Dragged, the offset is kept by the screen.
    QWidget* header = floating->header();
    // The path is laid out in global coordinates because the header moves along with the window
    // while it is dragged.
    const QPoint start = header->mapToGlobal(QPoint(60, 10));
    for (const auto& [type, at] :
         {std::pair{QEvent::MouseButtonPress, start}, std::pair{QEvent::MouseMove, start + QPoint(100, 40)},
          std::pair{QEvent::MouseButtonRelease, start + QPoint(100, 40)}}) {
        // The local position is worked out anew for each event, from where the header is by then.
        // On release no button is held any longer, so the last event reports none.
        QMouseEvent event(type, QPointF(header->mapFromGlobal(at)), QPointF(at), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(header, &event);
    }
    // The default offset of (16, 16) plus the drag of (100, 40) gives (116, 56).
    EXPECT_EQ(screen->state().pipOffset(), QPoint(116, 56));

    choose(floating->dockButton());
    EXPECT_EQ(screen->state().videoMode(), MeetingVideoDisplayMode::collapsed);
    EXPECT_FALSE(floating->isVisible());
    EXPECT_TRUE(stage->isVisible());
    EXPECT_EQ(surface->parentWidget(), stage->videoArea());

    choose(stage->pictureInPictureButton());
    // The offset lives in the screen's state and not in the window, so it survives docking and is
    // applied when the window opens again.
    EXPECT_EQ(floating->pos(), QPoint(116, 56)) << "where it was left";
    choose(floating->minimiseButton());
    EXPECT_EQ(screen->state().videoMode(), MeetingVideoDisplayMode::collapsed);
    EXPECT_FALSE(floating->isVisible());

    // Another meeting starts collapsed.
    choose(stage->pictureInPictureButton());
    ASSERT_EQ(screen->state().videoMode(), MeetingVideoDisplayMode::pictureInPicture);
    // The same screen is given another meeting, so the mode has to be reset by the state. It is
    // checked at once, without waiting for the new bundle.
    screen->state().setMeetingId(meetingWithVideo(m_token, "Other", 30, false));
    EXPECT_EQ(screen->state().videoMode(), MeetingVideoDisplayMode::collapsed);
    EXPECT_FALSE(floating->isVisible());
}

// Takes the screen away while audio and video are both running, the moment when callbacks from the
// players could still arrive for objects that are gone.
TEST_F(ReviewScreenVideoTest, LeavingTheScreenWhileTheVideoPlaysEndsItQuietly)
{
    const QString id = meetingWithVideo(m_token, "Leaving", 300, true);
    // A QPointer turns null when its object is destroyed, which lets the test see the screen's end
    // without touching a dangling pointer.
    QPointer<ReviewScreen> screen = open(id);
    ASSERT_TRUE(screen);
    choose(screen->videoStage()->collapseButton());
    screen->playbackBar()->playButton()->click();
    VideoOutput* output = screen->playback().videoOutput();
    // More than three frames means that pictures are really being produced, so the screen is left
    // in the middle of rendering and not before it began.
    ASSERT_TRUE(waitUntil([&] { return screen->playback().isPlaying() && output->frameCount() > 3; }));

    // replace() takes the page off the stack, where push() would keep it alive beneath the new
    // one. Its destruction may come later, so it is waited for.
    router().replace(QStringLiteral("/"));
    ASSERT_TRUE(waitUntil([&] { return screen.isNull(); }));
    // Whatever the players had queued finds nothing.
    QTest::qWait(100);
    // The test has kept handling events for a while after the screen went, and the home page must
    // still be the current one.
    EXPECT_NE(dynamic_cast<HomeScreen*>(router().currentPage()), nullptr);
}

} // namespace
} // namespace vorlen::test
