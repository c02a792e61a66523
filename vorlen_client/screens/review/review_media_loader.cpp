/*
 * Brings a meeting's recordings into the playback controller: it skips a meeting that is already
 * open or loading, downloads the files and then hands their paths over. After its waits the code
 * asks again whether the load still counts, which takes a living screen, a controller that is not
 * disposed and an unchanged generation number in the state. A later download draws a new number,
 * and that makes the earlier one give up.
 */
#include "vorlen_client/screens/review/review_media_loader.h"

#include "vorlen_api_client/media_kind.h"
#include "vorlen_client/framework/failure_text.h"
#include "vorlen_client/framework/owned_task.h"
#include "vorlen_client/framework/task_outcome.h"
#include "vorlen_client/screens/review/review_screen_state.h"
#include "vorlen_client/services/playback/meeting_media_files.h"
#include "vorlen_client/services/playback/meeting_playback_controller.h"
#include "vorlen_models/meeting_bundle.h"

#include <QPointer>
#include <memory>

namespace vorlen {

namespace {

struct MediaPaths
{
    std::optional<QString> audio;
    std::optional<QString> video;
};

// Leaves `result` empty when the load is no longer current.
QCoro::Task<void> download(std::shared_ptr<std::optional<MediaPaths>> result, QPointer<QObject> screen,
                           ReviewScreenState* state, QPointer<MeetingPlaybackController> playback,
                           VorlenApiClient* api, MeetingBundle bundle, int generation)
{
    const auto current = [&] {
        // The order matters: state is a plain pointer, and the review screen owns its state
        // object, so it may be read only once the screen is known to be alive.
        return screen && playback && !playback->disposed() && state->loadGeneration() == generation;
    };
    const QString meetingId = bundle.meeting.id;
    const QString folder = meeting_media_files::directory();
    MediaPaths paths;
    // A download that is no longer current stops early and leaves no file behind.
    if (bundle.hasMicrophone) {
        const QString path =
            co_await meeting_media_files::download(*api, folder, meetingId, MediaKind::microphone, current);
        if (!current())
            co_return;
        paths.audio = path;
    }
    if (bundle.hasWebcam) {
        const QString path =
            co_await meeting_media_files::download(*api, folder, meetingId, MediaKind::webcam, current);
        if (!current())
            co_return;
        paths.video = path;
    }
    *result = paths;
}

} // namespace

QCoro::Task<void> loadReviewMedia(QObject* screen, ReviewScreenState& state,
                                  MeetingPlaybackController& playback, VorlenApiClient& api,
                                  MeetingBundle bundle)
{
    const QString meetingId = bundle.meeting.id;
    if (playback.disposed())
        co_return;
    const bool sameMeeting = state.loadedMeetingId() == meetingId;
    // The review screen calls this on each bundle change, so a refetch must not reopen media that
    // is there or on its way.
    if (sameMeeting && (playback.hasMedia() || playback.isLoading()))
        co_return;
    const qint64 transcriptDuration = bundle.transcript ? bundle.transcript->durationMs : 0;

    if (!bundle.hasMicrophone && !bundle.hasWebcam) {
        state.setLoadedMeetingId(meetingId);
        // The transcript's length goes before the meeting's; a length of 0 opens no timeline.
        const qint64 duration = bundle.transcript ? transcriptDuration : bundle.meeting.durationMs;
        // Loading the same timeline again would only throw the playhead back to the start.
        if (duration > 0 && !(sameMeeting && playback.durationMs() == duration && !playback.error()))
            co_await playback.load(duration, std::nullopt, std::nullopt);
        co_return;
    }

    // Id and number are both set before the first wait, so a second call during the download finds
    // the same meeting and replaces this load by its own number.
    state.setLoadedMeetingId(meetingId);
    const int generation = state.nextLoadGeneration();
    QPointer<QObject> shown(screen);
    QPointer<MeetingPlaybackController> player(&playback);
    const auto current = [&] {
        return shown && player && !player->disposed() && state.loadGeneration() == generation;
    };
    // The download holds its own share of the result, so the value lives as long as either side
    // needs it. An empty outer optional means that it gave up.
    auto paths = std::make_shared<std::optional<MediaPaths>>();
    const TaskFailure failure = co_await whileAlive(
        screen, failureOf(download(paths, shown, &state, player, &api, bundle, generation)));
    if (!current())
        co_return;
    if (failure) {
        // The timeline opens first and the error is reported after that wait, if the load still
        // counts.
        co_await playback.load(transcriptDuration, std::nullopt, std::nullopt);
        if (current())
            playback.reportError(failureText(failure.error));
        co_return;
    }
    if (*paths)
        co_await playback.load(transcriptDuration, (*paths)->audio, (*paths)->video);
}

} // namespace vorlen
