#pragma once

#include <QWidget>
#include <functional>

class QLabel;

namespace vorlen {

class FollowUpActions;
class IconButton;

// The review screen's end drawer: "Follow-up" with a close button over the scrolling follow-up
// actions, which the screen keeps up to date.
class MeetingToolsPanel : public QWidget
{
public:
    static constexpr int panelWidth = 340;

    MeetingToolsPanel(FollowUpActions* followUps, std::function<void()> onClose, QWidget* parent = nullptr);

    FollowUpActions* followUps() const { return m_followUps; }
    IconButton* closeButton() const { return m_close; }

private:
    FollowUpActions* m_followUps;
    QLabel* m_title;
    IconButton* m_close;
};

} // namespace vorlen
