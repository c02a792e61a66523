#pragma once

#include <QImage>
#include <QObject>
#include <QSize>

namespace vorlen {

// Where a video player's pictures come out: the newest frame, drawn at the size its viewer asks
// for. Lives as long as its player and is emptied when the player is disposed.
class VideoOutput : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Device pixels. The current picture is drawn again at the new size; an empty size keeps the
    // player's pictures flowing at a token size while nothing shows them.
    virtual void setFrameSize(QSize size) = 0;
    // Null until the first picture has been drawn, and after the player is disposed.
    virtual QImage frame() const = 0;
    // How many pictures have been drawn so far.
    virtual quint64 frameCount() const = 0;

signals:
    void frameChanged();
};

} // namespace vorlen
