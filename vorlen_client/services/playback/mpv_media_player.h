#pragma once

#include "vorlen_client/services/playback/media_player.h"

#include <QString>
#include <memory>

struct mpv_handle;

namespace vorlen {

class MpvVideoOutput;
struct PendingOpen;

// A MediaPlayer on libmpv. The core runs on its own threads; its wake-up hands over to the
// application thread, which drains the events and reports the observed time-pos, duration and
// pause.
class MpvMediaPlayer : public MediaPlayer
{
    Q_OBJECT
public:
    enum class Output { audioOnly, audioAndVideo };

    // Loads libmpv on first use; throws StateError when it cannot be loaded or started.
    explicit MpvMediaPlayer(Output output, QObject* parent = nullptr);
    ~MpvMediaPlayer() override;

    // The audio output of players created from now on ("null" for none), for machines without
    // a sound device; mpv's own choice when empty.
    static void setAudioOutput(const QString& output);

    QCoro::Task<void> open(QString path) override;
    void play() override;
    void pause() override;
    void seek(qint64 positionMs) override;
    void setVolume(int volume) override;
    qint64 position() const override;
    qint64 duration() const override;
    bool isPlaying() const override;
    VideoOutput* videoOutput() const override;
    void dispose() override;

signals:
    // A new frame can be drawn (after the first seek or start of playback).
    void playbackRestarted();

private:
    void drainEvents();
    void finishOpen(const QString& error);
    void setPause(bool pause);
    void report(qint64& held, qint64 value, void (MediaPlayer::*signal)(qint64));

    mpv_handle* m_handle = nullptr;
    MpvVideoOutput* m_videoOutput = nullptr;
    // Shared with the waiting open(), which must resume even when this player is deleted.
    std::shared_ptr<PendingOpen> m_pendingOpen;
    qint64 m_position = -1;
    qint64 m_duration = -1;
    bool m_playing = false;
};

} // namespace vorlen
