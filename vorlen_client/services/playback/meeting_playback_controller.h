#pragma once

#include "vorlen_client/services/playback/meeting_video_display_mode.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace vorlen {

class MediaPlayer;
class VideoOutput;

// The review screen's player of one meeting's recordings: the microphone file drives one
// timeline (position, duration, playing) and a webcam file, when there is one, follows it within
// 400 ms. Without files the timeline is the meeting's duration alone, so its playhead can still
// be moved. Emits changed() after every change.
class MeetingPlaybackController : public QObject
{
    Q_OBJECT
public:
    enum class PlayerKind { audio, video };
    using PlayerFactory = std::function<std::unique_ptr<MediaPlayer>(PlayerKind)>;

    static constexpr qint64 videoDriftMs = 400;

    // Players come from the factory; libmpv's by default, created only when a file is opened.
    explicit MeetingPlaybackController(PlayerFactory factory = {}, QObject* parent = nullptr);
    ~MeetingPlaybackController() override;

    // Replaces whatever is open with the given files, or with none (a timeline only). Never starts
    // playback; a failure to open sets error() and leaves no media open.
    QCoro::Task<void> load(qint64 durationMs, std::optional<QString> audioPath,
                           std::optional<QString> videoPath);
    // Plays or pauses every open player; nothing when no media are open.
    void togglePlay();
    // Every open player and the playhead to ms, clamped to the timeline.
    void seek(qint64 ms);
    void reportError(const QString& text);
    void dispose();

    bool disposed() const { return m_disposed; }
    qint64 durationMs() const { return m_durationMs; }
    qint64 positionMs() const { return m_positionMs; }
    bool isPlaying() const { return m_isPlaying; }
    bool isLoading() const { return m_isLoading; }
    const std::optional<QString>& error() const { return m_error; }
    const std::optional<QString>& audioPath() const { return m_audioPath; }
    const std::optional<QString>& videoPath() const { return m_videoPath; }
    bool hasMedia() const { return m_audioPath || m_videoPath; }
    MediaPlayer* audioPlayer() const { return m_audioPlayer.get(); }
    MediaPlayer* videoPlayer() const { return m_videoPlayer.get(); }
    // The video player's pictures, which the stage and the floating window show; none without a
    // video player.
    VideoOutput* videoOutput() const;

signals:
    void changed();

private:
    QCoro::Task<void> openPlayers(std::optional<QString> audioPath, std::optional<QString> videoPath);
    void attachTimelineListeners(MediaPlayer* player);
    void syncVideoPosition();
    void disposePlayers();
    void notify();

    PlayerFactory m_factory;
    bool m_disposed = false;
    std::unique_ptr<MediaPlayer> m_audioPlayer;
    std::unique_ptr<MediaPlayer> m_videoPlayer;
    QList<QMetaObject::Connection> m_subscriptions;
    qint64 m_durationMs = 0;
    qint64 m_positionMs = 0;
    bool m_isPlaying = false;
    bool m_isLoading = false;
    int m_loadNumber = 0;
    std::optional<QString> m_error;
    std::optional<QString> m_audioPath;
    std::optional<QString> m_videoPath;
};

} // namespace vorlen
