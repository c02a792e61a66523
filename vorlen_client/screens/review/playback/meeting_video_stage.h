#pragma once

#include "vorlen_client/services/playback/meeting_video_display_mode.h"

#include <QWidget>
#include <functional>

class QLabel;

namespace vorlen {

class IconButton;
class MeetingVideoSurface;

// The video in the page's content column: a card with the title bar alone (collapsed) or with
// the video under it (inline); its two buttons collapse or expand it and send it floating or
// dock it. The screen hides it while the video floats.
class MeetingVideoStage : public QWidget
{
public:
    // The tallest the docked video grows, so the tabs under it keep room on wide windows.
    static constexpr int maxVideoHeight = 280;

    explicit MeetingVideoStage(QWidget* parent = nullptr);

    void setMode(MeetingVideoDisplayMode mode);
    MeetingVideoDisplayMode mode() const { return m_mode; }
    void setOnModeChanged(std::function<void(MeetingVideoDisplayMode)> onModeChanged)
    {
        m_onModeChanged = std::move(onModeChanged);
    }
    // Takes the surface into its video area.
    void setSurface(MeetingVideoSurface* surface);

    // The mode that each button leads to from the given one.
    static MeetingVideoDisplayMode afterCollapseButton(MeetingVideoDisplayMode mode);
    static MeetingVideoDisplayMode afterPictureInPictureButton(MeetingVideoDisplayMode mode);

    QLabel* titleLabel() const { return m_title; }
    IconButton* collapseButton() const { return m_collapse; }
    IconButton* pictureInPictureButton() const { return m_pictureInPicture; }
    QWidget* videoArea() const { return m_videoArea; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void showMode();
    void choose(MeetingVideoDisplayMode mode);

    MeetingVideoDisplayMode m_mode = MeetingVideoDisplayMode::collapsed;
    std::function<void(MeetingVideoDisplayMode)> m_onModeChanged;
    QLabel* m_title;
    IconButton* m_collapse;
    IconButton* m_pictureInPicture;
    QWidget* m_videoArea;
};

} // namespace vorlen
