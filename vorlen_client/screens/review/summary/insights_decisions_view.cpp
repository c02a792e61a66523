/*
 * Shows a summary's decisions as rows in one collapsible section. setSummary drives everything the
 * section displays: row texts, count and whether it is visible at all. Expansion is separate, so a
 * new summary leaves the section open or closed as it was.
 */
#include "vorlen_client/screens/review/summary/insights_decisions_view.h"

#include "vorlen_client/l10n/vorlen_l10n.h"
#include "vorlen_client/screens/review/summary/collapsible_summary_section.h"
#include "vorlen_client/screens/review/summary/summary_glyph.h"
#include "vorlen_client/screens/review/summary/summary_list_row.h"
#include "vorlen_client/screens/review/summary/summary_rows.h"
#include "vorlen_client/screens/review/summary/summary_section_header.h"
#include "vorlen_client/widgets/language_change.h"

#include <QVBoxLayout>

namespace vorlen {

InsightsDecisionsView::InsightsDecisionsView(QWidget* parent)
    : QWidget(parent), m_decisions(new CollapsibleSummarySection)
{
    setObjectName(QStringLiteral("insightsDecisionsView"));
    m_decisions->setObjectName(QStringLiteral("decisionsSection"));
    m_decisions->header()->setObjectName(QStringLiteral("decisionsHeader"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_decisions);
    // Forwards the press without changing the section; the callback is read at press time, so it
    // can be assigned after construction.
    m_decisions->setOnToggle([this] {
        if (onToggleDecisions)
            onToggleDecisions();
    });
    m_decisions->setExpanded(false);
    relabelOnLanguageChange(this, [this] { m_decisions->setTitle(l10n().decisions()); });
    // Starts in the empty state, with count 0 and the section hidden, through the same path as
    // later updates.
    setSummary(std::nullopt);
}

void InsightsDecisionsView::setSummary(const std::optional<MeetingSummary>& summary)
{
    m_summary = summary;
    const QStringList decisions = summary ? summary->decisions : QStringList();
    // The factory both adds the new row to the section and returns it, so m_rows and the section's
    // layout refer to the same widgets.
    showRowTexts(m_rows, decisions, [this](int) {
        auto* row =
            new SummaryListRow(new SummaryGlyph(QStringLiteral("gavel"), 16, VorlenColorRole::textMuted));
        row->setObjectName(QStringLiteral("decisionRow"));
        m_decisions->addRow(row);
        return row;
    });
    m_decisions->setCount(int(decisions.size()));
    // With no decisions the header disappears too, rather than reading a count of 0.
    m_decisions->setVisible(!decisions.isEmpty());
}

void InsightsDecisionsView::setDecisionsExpanded(bool expanded)
{
    m_decisions->setExpanded(expanded);
}

void InsightsDecisionsView::setGoogleConnected(bool) {}

bool InsightsDecisionsView::isEmpty() const
{
    // Answers from the stored summary, not from widget visibility, so it is right even while the
    // view itself is hidden.
    return !m_summary || m_summary->decisions.isEmpty();
}

} // namespace vorlen
