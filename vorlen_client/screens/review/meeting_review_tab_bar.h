#pragma once

#include "vorlen_client/screens/review/review_screen_state.h"

#include <QList>
#include <QWidget>
#include <functional>

class QButtonGroup;

namespace vorlen {

class ReviewTabButton;

// Transcript, Summary, Insights and Chat as four equal entries over a hairline. An entry that
// becomes chosen (by a click, the keyboard, toggle() or assistive technology) reports its tab;
// the review's state says which one is chosen. Assistive technology sees a page tab list of
// page tabs.
class MeetingReviewTabBar : public QWidget
{
public:
    explicit MeetingReviewTabBar(std::function<void(MeetingReviewTab)> onSelect, QWidget* parent = nullptr);

    void setSelected(MeetingReviewTab tab);
    ReviewTabButton* button(MeetingReviewTab tab) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<ReviewTabButton*> m_buttons;
    QButtonGroup* m_group;
};

} // namespace vorlen
