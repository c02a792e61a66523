#pragma once

#include "vorlen_models/meeting_summary.h"

#include <QList>
#include <QWidget>
#include <functional>
#include <optional>

namespace vorlen {

class CollapsibleSummarySection;
class SummaryListRow;

// The insights tab's decisions section, shown when the summary has decisions. As on the summary
// tab, the screen owns the expanded flag: a header press calls onToggleDecisions and the screen
// answers with setDecisionsExpanded. "No insights yet" is the screen's (see isEmpty).
class InsightsDecisionsView : public QWidget
{
public:
    explicit InsightsDecisionsView(QWidget* parent = nullptr);

    void setSummary(const std::optional<MeetingSummary>& summary);
    void setDecisionsExpanded(bool expanded);
    // Decisions offer no Google action; accepted so that both tab views take the same inputs.
    void setGoogleConnected(bool connected);

    // True when there is no summary or it has no decisions.
    bool isEmpty() const;

    CollapsibleSummarySection* decisionsSection() const { return m_decisions; }

    std::function<void()> onToggleDecisions;

private:
    std::optional<MeetingSummary> m_summary;
    CollapsibleSummarySection* m_decisions;
    QList<SummaryListRow*> m_rows;
};

} // namespace vorlen
