#include "vorlen_client/screens/review/review_media_loader.h"

#include "vorlen_api_client/media_kind.h"
#include "vorlen_api_client/vorlen_api_client.h"
#include "vorlen_client/framework/failure_text.h"
#include "vorlen_client/framework/owned_task.h"
#include "vorlen_client/framework/task_outcome.h"
#include "vorlen_client/screens/review/review_screen_state.h"
#include "vorlen_client/services/playback/meeting_media_files.h"
#include "vorlen_client/services/playback/meeting_playback_controller.h"
#include "vorlen_models/downloaded_media.h"
#include "vorlen_models/meeting_bundle.h"

#include <QPointer>

namespace vorlen {

namespace {

struct MediaPaths
{
    std::optional<QString> audio;
    std::optional<QString> video;
};

// Null when the load is no longer current.
QCoro::Task<std::optional<MediaPaths>> download(QPointer<QObject> screen, ReviewScreenState* state,
                                                QPointer<MeetingPlaybackController> playback,
                                                VorlenApiClient* api, MeetingBundle bundle, int generation)
{
    const auto current = [&] {
        return screen && playback && !playback->disposed() && state->loadGeneration() == generation;
    };
    const QString meetingId = bundle.meeting.id;
    const QString folder = meeting_media_files::directory();
    MediaPaths paths;
    if (bundle.hasMicrophone) {
        const DownloadedMedia media = co_await api->downloadMedia(meetingId, MediaKind::microphone);
        if (!current())
            co_return std::nullopt;
        paths.audio = meeting_media_files::write(folder, meetingId, MediaKind::microphone, media);
    }
    if (bundle.hasWebcam) {
        const DownloadedMedia media = co_await api->downloadMedia(meetingId, MediaKind::webcam);
        if (!current())
            co_return std::nullopt;
        paths.video = meeting_media_files::write(folder, meetingId, MediaKind::webcam, media);
    }
    co_return paths;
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
    if (sameMeeting && (playback.hasMedia() || playback.isLoading()))
        co_return;
    const qint64 transcriptDuration = bundle.transcript ? bundle.transcript->durationMs : 0;

    if (!bundle.hasMicrophone && !bundle.hasWebcam) {
        state.setLoadedMeetingId(meetingId);
        const qint64 duration = bundle.transcript ? transcriptDuration : bundle.meeting.durationMs;
        // Loading the same timeline again would only throw the playhead back to the start.
        if (duration > 0 && !(sameMeeting && playback.durationMs() == duration && !playback.error()))
            co_await playback.load(duration, std::nullopt, std::nullopt);
        co_return;
    }

    state.setLoadedMeetingId(meetingId);
    const int generation = state.nextLoadGeneration();
    QPointer<QObject> shown(screen);
    QPointer<MeetingPlaybackController> player(&playback);
    const auto current = [&] {
        return shown && player && !player->disposed() && state.loadGeneration() == generation;
    };
    struct Outcome
    {
        std::optional<MediaPaths> paths;
        TaskFailure failure;
    };
    auto attempt = [](auto task) -> QCoro::Task<Outcome> {
        try {
            co_return Outcome{co_await std::move(task), {}};
        } catch (...) {
            co_return Outcome{std::nullopt, TaskFailure{std::current_exception()}};
        }
    };
    const Outcome outcome =
        co_await whileAlive(screen, attempt(download(shown, &state, player, &api, bundle, generation)));
    if (!current())
        co_return;
    if (outcome.failure) {
        co_await playback.load(transcriptDuration, std::nullopt, std::nullopt);
        if (current())
            playback.reportError(failureText(outcome.failure.error));
        co_return;
    }
    if (outcome.paths)
        co_await playback.load(transcriptDuration, outcome.paths->audio, outcome.paths->video);
}

} // namespace vorlen
