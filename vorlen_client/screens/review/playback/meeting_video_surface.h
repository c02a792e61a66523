#pragma once

#include <QPointer>
#include <QWidget>

namespace vorlen {

class VideoOutput;

// The meeting's video: the player's newest picture, fitted without cropping on black inside
// rounded corners. Asks the player for pictures at its own size in device pixels; while hidden,
// at none. One surface serves the page and the floating window, moved between them.
class MeetingVideoSurface : public QWidget
{
public:
    static constexpr qreal cornerRadius = 12;

    explicit MeetingVideoSurface(QWidget* parent = nullptr);

    void setOutput(VideoOutput* output);
    VideoOutput* output() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void requestFrameSize();

    QPointer<VideoOutput> m_output;
    QMetaObject::Connection m_frames;
};

} // namespace vorlen
