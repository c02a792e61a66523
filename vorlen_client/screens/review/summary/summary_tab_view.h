#pragma once

#include "vorlen_models/meeting_summary.h"

#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

namespace vorlen {

class CollapsibleSummarySection;
class SummaryListRow;

// The summary tab's content: the key points section, a 12-point gap, and the actions section,
// each shown only when its list is not empty. The review screen owns the expanded flags: a
// header press calls the matching toggle callback, and the screen answers with the setter; the
// view never flips a flag itself. The "No summary yet" text is the screen's (see isEmpty).
class SummaryTabView : public QWidget
{
public:
    explicit SummaryTabView(QWidget* parent = nullptr);

    void setSummary(const std::optional<MeetingSummary>& summary);
    void setKeyPointsExpanded(bool expanded);
    void setActionsExpanded(bool expanded);
    // Connected: each action's calendar button is enabled with the tooltip "Add to calendar";
    // otherwise disabled with the connect hint. The accessible name follows the tooltip.
    void setGoogleConnected(bool connected);

    // True when there is nothing to show: no summary, or one without key points and actions.
    bool isEmpty() const;

    CollapsibleSummarySection* keyPointsSection() const { return m_keyPoints; }
    CollapsibleSummarySection* actionsSection() const { return m_actions; }

    std::function<void()> onToggleKeyPoints;
    std::function<void()> onToggleActions;
    // An action item's calendar button: its index in actionItems and its text.
    std::function<void(int index, QString text)> onAddToCalendar;

private:
    void relabel();
    void updateCalendarButtons();
    SummaryListRow* makeKeyPointRow();
    SummaryListRow* makeActionRow(int index);

    std::optional<MeetingSummary> m_summary;
    bool m_googleConnected = false;
    CollapsibleSummarySection* m_keyPoints;
    QWidget* m_gap;
    CollapsibleSummarySection* m_actions;
    QList<SummaryListRow*> m_keyPointRows;
    QList<SummaryListRow*> m_actionRows;
};

} // namespace vorlen
