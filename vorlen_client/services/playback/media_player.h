#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>

namespace vorlen {

class VideoOutput;

// One open media file. Opening leaves it paused at its start. The three notifications arrive on
// the application thread, each only when its value changed; positions and durations are whole
// milliseconds.
class MediaPlayer : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Fails with the player's own text when the file cannot be played.
    virtual QCoro::Task<void> open(QString path) = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void seek(qint64 positionMs) = 0;
    // 0 to 100.
    virtual void setVolume(int volume) = 0;
    virtual qint64 position() const = 0;
    virtual qint64 duration() const = 0;
    virtual bool isPlaying() const = 0;
    // The pictures of a player that shows video; none for sound alone.
    virtual VideoOutput* videoOutput() const { return nullptr; }
    // Ends playback and releases the player's resources; later calls do nothing and no
    // notification follows.
    virtual void dispose() = 0;

signals:
    void positionChanged(qint64 positionMs);
    void playingChanged(bool playing);
    void durationChanged(qint64 durationMs);
};

} // namespace vorlen
