/*
 * Takes the pictures of meeting playback: paused, inline, playing, floating and collapsed video,
 * and the note dialog. It finds the demo meeting through the API, pushes its review page and then
 * drives the page's own buttons, waiting after most steps for the controller or the video output
 * to catch up. The steps build on each other, so their order matters. The route pushed at the
 * start is popped again, also when the video does not open.
 */
#include "tools/screenshots/screen_shooter.h"
#include "vorlen_api_client/vorlen_api_client.h"
#include "vorlen_client/framework/router/router.h"
#include "vorlen_client/framework/task_outcome.h"
#include "vorlen_client/screens/review/playback/meeting_note_dialog.h"
#include "vorlen_client/screens/review/playback/meeting_playback_bar.h"
#include "vorlen_client/screens/review/playback/meeting_video_picture_in_picture.h"
#include "vorlen_client/screens/review/playback/meeting_video_stage.h"
#include "vorlen_client/screens/review/playback/meeting_video_surface.h"
#include "vorlen_client/screens/review/playback/play_button.h"
#include "vorlen_client/providers/api_client_provider.h"
#include "vorlen_client/providers/meeting_cues_controller.h"
#include "vorlen_client/screens/review/review_screen.h"
#include "vorlen_client/services/playback/meeting_playback_controller.h"
#include "vorlen_client/services/playback/mpv_media_player.h"
#include "vorlen_client/services/playback/video_output.h"
#include "vorlen_client/widgets/icon_button.h"
#include "vorlen_models/meeting.h"
#include "vorlen_models/meeting_bundle.h"

#include <QCoroTask>
#include <QMainWindow>
#include <QStackedWidget>
#include <cstdio>

namespace vorlen {

namespace {

// Compared exactly with the display name, so it has to match the demo library letter for letter.
constexpr const char* demoMeeting = "Engineering sync";

void complainAbout(const QString& text)
{
    std::fprintf(stderr, "screenshots: %s\n", qPrintable(text));
}

// The demo meeting's id; the reference server's demo library gives it a camera recording.
std::optional<QString> demoMeetingWithVideo(VorlenApiClient& api)
{
    const std::optional<QList<Meeting>> meetings = QCoro::waitFor(valueOrNone(api.listMeetings()));
    if (!meetings)
        return std::nullopt;
    for (const Meeting& meeting : *meetings) {
        if (meeting.displayName != QLatin1String(demoMeeting))
            continue;
        // Fetched just for meetings with the right name, one at a time. A namesake without a
        // webcam recording is passed over, and the first one that has it ends the search.
        const std::optional<MeetingBundle> bundle = QCoro::waitFor(valueOrNone(api.getMeeting(meeting.id)));
        if (bundle && bundle->hasWebcam)
            return meeting.id;
    }
    return std::nullopt;
}

} // namespace

bool ScreenShooter::shootPlayback(QMainWindow& window, ProviderContainer& container)
{
    // mpv's "null" output plays without a sound device. It is set before the review page is
    // pushed.
    MpvMediaPlayer::setAudioOutput(QStringLiteral("null"));
    const std::optional<QString> id = demoMeetingWithVideo(apiClient(container));
    if (!id) {
        complainAbout(QStringLiteral("the demo meeting with a video is not there"));
        return false;
    }
    Router& routes = router(container);
    routes.push(QStringLiteral("/review/") + *id);
    auto* review = dynamic_cast<ReviewScreen*>(routes.currentPage());
    // Stays null when another page is current; the test below checks that first, so its lambda
    // never runs with a null review.
    MeetingPlaybackController* playback = review ? &review->playback() : nullptr;
    if (!playback || !settleUntil([&] {
            return review->bodyPages()->currentIndex() == 2 && playback->hasMedia() &&
                   !playback->isLoading() && review->cues().isLoaded();
        })) {
        complainAbout(QStringLiteral("the demo meeting's video did not open"));
        routes.pop();
        return false;
    }
    // Marks and notes on the timeline, added once to the demo library.
    if (review->cues().cues().isEmpty()) {
        // Two marks and one note, at 5, 11 and 18 seconds, make up the three cues waited for
        // below. A run that finds cues already there adds none.
        QCoro::waitFor(succeeded(review->cues().addMark(5000)));
        QCoro::waitFor(succeeded(review->cues().addNote(11000, QStringLiteral("Fix the upload retry first"))));
        QCoro::waitFor(succeeded(review->cues().addMark(18000)));
        settleUntil([&] { return review->cues().cues().size() == 3; });
    }

    MeetingVideoStage* stage = review->videoStage();
    MeetingVideoSurface* surface = review->videoSurface();
    // Waits for a frame rendered at the surface's current size in device pixels: a surface of 640
    // by 360 at a ratio of 1.5 needs 960 by 540. A frame left from before a change of layout has
    // another size, so it is not taken for the new one.
    const auto pictureShown = [&] {
        VideoOutput* output = playback->videoOutput();
        return settleUntil([&] {
            return output && output->frame().size() ==
                                 (QSizeF(surface->size()) * surface->devicePixelRatioF()).toSize();
        });
    };
    // Nine seconds is also the base for the playing shot: waiting there for a position above 10000
    // means that more than a second has really been played.
    playback->seek(9000);
    settleUntil([&] { return playback->positionMs() == 9000; });
    bool ok = save(window, QStringLiteral("playback-paused"));

    stage->collapseButton()->click();
    // `ok` stands last so that an earlier failure does not skip this shot, while a missing frame
    // does skip the save.
    ok = pictureShown() && save(window, QStringLiteral("video-inline")) && ok;
    review->playbackBar()->playButton()->click();
    ok = settleUntil([&] { return playback->isPlaying() && playback->positionMs() > 10000; }) &&
         save(window, QStringLiteral("playback-playing")) && ok;
    // The same button pauses again, and the wait lets that take effect before the video is moved.
    review->playbackBar()->playButton()->click();
    settleUntil([&] { return !playback->isPlaying(); });

    stage->pictureInPictureButton()->click();
    ok = pictureShown() && save(window, QStringLiteral("video-floating")) && ok;
    review->videoPictureInPicture()->minimiseButton()->click();
    ok = save(window, QStringLiteral("video-collapsed")) && ok;

    review->addNote();
    MeetingNoteDialog* dialog = nullptr;
    // The lookup assigns `dialog` inside the condition, so it is set as soon as the wait succeeds
    // and null if it times out.
    if (settleUntil([&] { return (dialog = review->findChild<MeetingNoteDialog*>()) != nullptr; })) {
        ok = saveWithDialog(window, *dialog, QStringLiteral("playback-note-dialog")) && ok;
        dialog->reject();
    } else {
        complainAbout(QStringLiteral("the note dialog did not open"));
        ok = false;
    }
    routes.pop();
    return ok;
}

} // namespace vorlen
