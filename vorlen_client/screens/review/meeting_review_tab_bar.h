#pragma once

#include "vorlen_client/screens/review/review_screen_state.h"

#include <QList>
#include <QWidget>
#include <functional>

namespace vorlen {

class ReviewTabButton;

// Transcript, Summary, Insights and Chat as four equal entries over a hairline.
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
};

} // namespace vorlen
