/*
 * Opens up to two players for a meeting and merges them into one timeline, driven by the audio
 * player or, without audio, by the video player. load() resets the state, closes the old players
 * and awaits openPlayers(); the players' signals then update position, duration and playing state
 * and pass on as changed(). Because loads can overlap and the object can be disposed while one
 * waits, each resumption compares its load number and checks m_disposed before touching anything.
 */
#include "vorlen_client/services/playback/meeting_playback_controller.h"

#include "vorlen_client/framework/failure_text.h"
#include "vorlen_client/framework/task_outcome.h"
#include "vorlen_client/services/playback/media_player.h"
#include "vorlen_client/services/playback/mpv_media_player.h"

#include <algorithm>

namespace vorlen {

namespace {

std::unique_ptr<MediaPlayer> createMpvPlayer(MeetingPlaybackController::PlayerKind kind)
{
    return std::make_unique<MpvMediaPlayer>(kind == MeetingPlaybackController::PlayerKind::video
                                                ? MpvMediaPlayer::Output::audioAndVideo
                                                : MpvMediaPlayer::Output::audioOnly);
}

} // namespace

// An empty factory is replaced here, so m_factory can be called later without a check.
MeetingPlaybackController::MeetingPlaybackController(PlayerFactory factory, QObject* parent)
    : QObject(parent), m_factory(factory ? std::move(factory) : PlayerFactory(&createMpvPlayer))
{}

MeetingPlaybackController::~MeetingPlaybackController()
{
    // A load waiting on a player's open resumes while the players close: it must find itself
    // disposed, and whole.
    m_disposed = true;
    disposePlayers();
}

void MeetingPlaybackController::notify()
{
    if (!m_disposed)
        emit changed();
}

QCoro::Task<void> MeetingPlaybackController::load(qint64 durationMs, std::optional<QString> audioPath,
                                                  std::optional<QString> videoPath)
{
    if (m_disposed)
        co_return;
    // Raised before disposePlayers(), which may resume an older load: that one holds 1, finds 2
    // here and returns without touching the new state.
    const int number = ++m_loadNumber;
    m_isLoading = true;
    m_error.reset();
    m_audioPath = audioPath;
    m_videoPath = videoPath;
    m_durationMs = durationMs;
    m_positionMs = 0;
    m_isPlaying = false;
    notify();
    disposePlayers();

    // The failure comes back as a value, so the staleness check below runs first for both
    // outcomes.
    const TaskFailure failure = co_await failureOf(openPlayers(std::move(audioPath), std::move(videoPath)));
    // A newer load owns the state now; this one's result, good or bad, is stale.
    if (m_disposed || number != m_loadNumber)
        co_return;
    if (failure) {
        m_error = failureText(failure.error);
        // Clearing the paths makes hasMedia() false, so togglePlay() does nothing, while the
        // duration stays and the playhead can still be moved.
        m_audioPath.reset();
        m_videoPath.reset();
        disposePlayers();
    }
    m_isLoading = false;
    notify();
}

QCoro::Task<void> MeetingPlaybackController::openPlayers(std::optional<QString> audioPath,
                                                         std::optional<QString> videoPath)
{
    const int number = m_loadNumber;
    if (audioPath) {
        m_audioPlayer = m_factory(PlayerKind::audio);
        MediaPlayer* audio = m_audioPlayer.get();
        // Attached before opening, so that changes reported during the open are not missed.
        attachTimelineListeners(audio);
        co_await audio->open(*audioPath);
        // Must precede any use of audio: a newer load or a dispose may have destroyed that player
        // during the wait.
        if (m_disposed || number != m_loadNumber)
            co_return;
        audio->setVolume(100);
        if (audio->duration() > 0)
            m_durationMs = audio->duration();
    }
    if (videoPath) {
        m_videoPlayer = m_factory(PlayerKind::video);
        MediaPlayer* video = m_videoPlayer.get();
        // With audio present the video gets no listeners, otherwise two players would both write
        // the position.
        if (!audioPath)
            attachTimelineListeners(video);
        co_await video->open(*videoPath);
        if (m_disposed || number != m_loadNumber)
            co_return;
        // Silenced beside an audio file, so the sound is not heard twice.
        video->setVolume(audioPath ? 0 : 100);
        // A duration already known from the caller or the audio is kept. With 0 given, no audio
        // and a video of 61000 ms, the timeline becomes 61000.
        if (m_durationMs < 1 && video->duration() > 0)
            m_durationMs = video->duration();
    }
}

void MeetingPlaybackController::attachTimelineListeners(MediaPlayer* player)
{
    for (const QMetaObject::Connection& subscription : std::as_const(m_subscriptions))
        disconnect(subscription);
    m_subscriptions.clear();
    m_subscriptions << connect(player, &MediaPlayer::positionChanged, this, [this](qint64 position) {
        if (m_disposed)
            return;
        // Stored before the sync, which measures the video against it.
        m_positionMs = position;
        syncVideoPosition();
        notify();
    });
    m_subscriptions << connect(player, &MediaPlayer::playingChanged, this, [this](bool playing) {
        if (m_disposed)
            return;
        m_isPlaying = playing;
        notify();
    });
    m_subscriptions << connect(player, &MediaPlayer::durationChanged, this, [this](qint64 duration) {
        // Zero or less means no usable length and must not wipe out a known one.
        if (m_disposed || duration <= 0)
            return;
        m_durationMs = duration;
        notify();
    });
}

// Pulls the video back to the timeline only when it has drifted too far, since seeking on every
// position change would make it stutter. With the timeline at 10000, a video at 9500 is 500 ms off
// and is moved; one at 9700 is left alone.
void MeetingPlaybackController::syncVideoPosition()
{
    if (!m_videoPlayer || !m_isPlaying)
        return;
    if (std::abs(m_videoPlayer->position() - m_positionMs) > videoDriftMs)
        m_videoPlayer->seek(m_positionMs);
}

void MeetingPlaybackController::togglePlay()
{
    if (m_disposed || !hasMedia())
        return;
    for (MediaPlayer* player : {m_audioPlayer.get(), m_videoPlayer.get()}) {
        // hasMedia() goes by the paths, which are set before the players exist, so either pointer
        // can be null during a load.
        if (!player)
            continue;
        // m_isPlaying is not set here; it follows from the timeline player's playingChanged.
        if (m_isPlaying)
            player->pause();
        else
            player->play();
    }
}

void MeetingPlaybackController::seek(qint64 ms)
{
    if (m_disposed)
        return;
    // An unknown duration gives no upper bound. With 60000 known, 75000 becomes 60000 and -500
    // becomes 0; with 0 known, 75000 stays.
    const qint64 upper = m_durationMs < 1 ? ms : m_durationMs;
    const qint64 target = std::max<qint64>(0, std::min(ms, upper));
    for (MediaPlayer* player : {m_audioPlayer.get(), m_videoPlayer.get()}) {
        if (player)
            player->seek(target);
    }
    // Set at once instead of waiting for a player's report, which is also what moves the playhead
    // when no media are open.
    m_positionMs = target;
    notify();
}

VideoOutput* MeetingPlaybackController::videoOutput() const
{
    return m_videoPlayer ? m_videoPlayer->videoOutput() : nullptr;
}

void MeetingPlaybackController::reportError(const QString& text)
{
    if (m_disposed)
        return;
    // Only the text changes: open players and the timeline go on as before.
    m_error = text;
    notify();
}

void MeetingPlaybackController::disposePlayers()
{
    // Cut before closing, so that nothing a player emits while it shuts down alters the timeline.
    for (const QMetaObject::Connection& subscription : std::as_const(m_subscriptions))
        disconnect(subscription);
    m_subscriptions.clear();
    // Moved out first: a load waiting on one of them resumes inside dispose().
    std::unique_ptr<MediaPlayer> audio = std::move(m_audioPlayer);
    std::unique_ptr<MediaPlayer> video = std::move(m_videoPlayer);
    if (audio)
        audio->dispose();
    if (video)
        video->dispose();
}

void MeetingPlaybackController::dispose()
{
    if (m_disposed)
        return;
    // Set before the players close, so a load resuming inside disposePlayers() stops. changed() is
    // not emitted from here on.
    m_disposed = true;
    disposePlayers();
}

} // namespace vorlen
