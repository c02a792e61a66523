/*
 * Shows the key points and action items of a summary in two collapsible sections and passes
 * presses on to callbacks. setSummary stores the summary, fills the rows through showRowTexts and
 * hides empty sections. Rows are kept between summaries, so their click handlers look up the
 * current item by index instead of holding its text. The Google state is stored too, because it
 * applies both to existing buttons and to rows made later.
 */
#include "vorlen_client/screens/review/summary/summary_tab_view.h"

#include "vorlen_client/l10n/vorlen_l10n.h"
#include "vorlen_client/screens/review/summary/collapsible_summary_section.h"
#include "vorlen_client/screens/review/summary/summary_badge.h"
#include "vorlen_client/screens/review/summary/summary_glyph.h"
#include "vorlen_client/screens/review/summary/summary_icon_button.h"
#include "vorlen_client/screens/review/summary/summary_list_row.h"
#include "vorlen_client/screens/review/summary/summary_rows.h"
#include "vorlen_client/screens/review/summary/summary_section_header.h"
#include "vorlen_client/widgets/language_change.h"

#include <QVBoxLayout>

namespace vorlen {

SummaryTabView::SummaryTabView(QWidget* parent)
    : QWidget(parent), m_keyPoints(new CollapsibleSummarySection), m_gap(new QWidget),
      m_actions(new CollapsibleSummarySection)
{
    setObjectName(QStringLiteral("summaryTabView"));
    m_keyPoints->setObjectName(QStringLiteral("keyPointsSection"));
    m_actions->setObjectName(QStringLiteral("actionsSection"));
    m_keyPoints->header()->setObjectName(QStringLiteral("keyPointsHeader"));
    m_actions->header()->setObjectName(QStringLiteral("actionsHeader"));
    m_gap->setFixedHeight(12);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_keyPoints);
    layout->addWidget(m_gap);
    layout->addWidget(m_actions);

    // The callback is looked up at each press, so it may be assigned or replaced after
    // construction, and an unset one is skipped.
    m_keyPoints->setOnToggle([this] {
        if (onToggleKeyPoints)
            onToggleKeyPoints();
    });
    m_actions->setOnToggle([this] {
        if (onToggleActions)
            onToggleActions();
    });
    m_keyPoints->setExpanded(true);
    m_actions->setExpanded(false);
    relabelOnLanguageChange(this, [this] { relabel(); });
    // Starts in the empty state, with both sections and the gap hidden until a summary arrives.
    setSummary(std::nullopt);
}

void SummaryTabView::setSummary(const std::optional<MeetingSummary>& summary)
{
    // Kept for isEmpty and for the calendar buttons, which read the item's text from it when
    // clicked.
    m_summary = summary;
    const QStringList keyPoints = summary ? summary->keyPoints : QStringList();
    const QStringList actions = summary ? summary->actionItems : QStringList();
    // The index is not needed here because key point rows have no action bound to their position.
    showRowTexts(m_keyPointRows, keyPoints, [this](int) { return makeKeyPointRow(); });
    showRowTexts(m_actionRows, actions, [this](int index) { return makeActionRow(index); });
    m_keyPoints->setCount(int(keyPoints.size()));
    m_actions->setCount(int(actions.size()));
    m_keyPoints->setVisible(!keyPoints.isEmpty());
    // The gap goes with the key points, so that the actions start at the top when they are alone.
    m_gap->setVisible(!keyPoints.isEmpty());
    m_actions->setVisible(!actions.isEmpty());
}

void SummaryTabView::setKeyPointsExpanded(bool expanded)
{
    m_keyPoints->setExpanded(expanded);
}

void SummaryTabView::setActionsExpanded(bool expanded)
{
    m_actions->setExpanded(expanded);
}

void SummaryTabView::setGoogleConnected(bool connected)
{
    m_googleConnected = connected;
    // Covers the rows that exist now, hidden ones included; makeActionRow reads the stored flag
    // for those added later.
    updateCalendarButtons();
}

bool SummaryTabView::isEmpty() const
{
    return !m_summary || (m_summary->keyPoints.isEmpty() && m_summary->actionItems.isEmpty());
}

void SummaryTabView::relabel()
{
    const VorlenL10n texts = l10n();
    m_keyPoints->setTitle(texts.keyPoints());
    m_actions->setTitle(texts.actions());
    // The hints are translated texts as well, so they have to be set again with the titles.
    updateCalendarButtons();
}

void SummaryTabView::updateCalendarButtons()
{
    const QString hint = m_googleConnected ? l10n().addToCalendar() : l10n().connectGoogleForCalendar();
    for (SummaryListRow* row : m_actionRows) {
        // The unchecked cast holds because each row in m_actionRows comes from makeActionRow,
        // which always gives it a SummaryIconButton.
        auto* button = static_cast<SummaryIconButton*>(row->trailing());
        button->setEnabled(m_googleConnected);
        button->setHint(hint);
    }
}

SummaryListRow* SummaryTabView::makeKeyPointRow()
{
    // Without text the badge keeps its 8 by 8 circle, so the font passed here has no visible
    // effect.
    auto* dot = new SummaryBadge(8, font());
    dot->setFill(VorlenColorRole::accent);
    auto* row = new SummaryListRow(dot);
    row->setObjectName(QStringLiteral("keyPointRow"));
    m_keyPoints->addRow(row);
    return row;
}

SummaryListRow* SummaryTabView::makeActionRow(int index)
{
    auto* button = new SummaryIconButton(QStringLiteral("event"), 18, VorlenColorRole::textMuted);
    button->setObjectName(QStringLiteral("addToCalendarButton"));
    auto* row = new SummaryListRow(
        new SummaryGlyph(QStringLiteral("check_box_outline_blank"), 18, VorlenColorRole::textMuted), button);
    row->setObjectName(QStringLiteral("actionRow"));
    // Only the index is captured: if row 1 is reused for a new summary, its button sends the new
    // item 1. The bounds check comes before the item is read, since the current list may be
    // shorter than when the row was made.
    connect(button, &QAbstractButton::clicked, this, [this, index] {
        if (onAddToCalendar && m_summary && index < m_summary->actionItems.size())
            onAddToCalendar(index, m_summary->actionItems[index]);
    });
    m_actions->addRow(row);
    // The new button takes the current hint and state.
    button->setEnabled(m_googleConnected);
    button->setHint(m_googleConnected ? l10n().addToCalendar() : l10n().connectGoogleForCalendar());
    return row;
}

} // namespace vorlen
