#pragma once

#include <QMargins>
#include <QPoint>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;

namespace vorlen {

class IconButton;
class MeetingVideoSurface;

// The video floating over the area it is a child of: a 240-wide card with a header to drag it by,
// minimise and dock buttons, and the video at 16:9 under it. It stays inside the area, and
// follows the area's size.
class MeetingVideoPictureInPicture : public QWidget
{
public:
    static constexpr int cardWidth = 240;
    static constexpr int videoHeight = 135;

    explicit MeetingVideoPictureInPicture(QWidget* area);

    // The top-left corner asked for; the card is placed at it, clamped into the area.
    void setOffset(QPoint offset);
    QPoint offset() const { return m_offset; }
    void setOnMove(std::function<void(QPoint)> onMove) { m_onMove = std::move(onMove); }
    void setOnDock(std::function<void()> onDock) { m_onDock = std::move(onDock); }
    void setOnMinimise(std::function<void()> onMinimise) { m_onMinimise = std::move(onMinimise); }
    // Takes the surface under its header.
    void setSurface(MeetingVideoSurface* surface);

    // Where the card's top-left corner goes for an offset, in an area of that size with those
    // insets: 8 from the sides and the top, and clear of the bottom's 120 plus the video.
    static QPoint placement(QPoint offset, QSize area, QMargins insets = {});

    QWidget* header() const { return m_header; }
    QLabel* titleLabel() const { return m_title; }
    IconButton* minimiseButton() const { return m_minimise; }
    IconButton* dockButton() const { return m_dock; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void place();

    QPoint m_offset{16, 16};
    std::optional<QPoint> m_dragFrom;
    std::function<void(QPoint)> m_onMove;
    std::function<void()> m_onDock;
    std::function<void()> m_onMinimise;
    QWidget* m_header;
    QLabel* m_title;
    IconButton* m_minimise;
    IconButton* m_dock;
    QWidget* m_videoSlot;
};

} // namespace vorlen
