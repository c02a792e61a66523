/*
 * Builds the fixed-width column once and then refills it from stored data. setData replaces the
 * speakers, shares, summary and Google state together, and refresh brings the widgets in line with
 * them. Speaker rows are created on demand and reused, while takeaway and action rows come from
 * factories handed to showRowTexts. User input leaves through two callbacks, one for copying and
 * one for adding an action item to the calendar. Texts that depend on the language are set apart
 * from the data, in relabel.
 */
#include "vorlen_client/screens/review/summary/meeting_review_sidebar.h"

#include "vorlen_client/l10n/vorlen_l10n.h"
#include "vorlen_client/screens/review/summary/speaker_share_row.h"
#include "vorlen_client/screens/review/summary/summary_badge.h"
#include "vorlen_client/screens/review/summary/summary_glyph.h"
#include "vorlen_client/screens/review/summary/summary_icon_button.h"
#include "vorlen_client/screens/review/summary/summary_list_row.h"
#include "vorlen_client/screens/review/summary/summary_rows.h"
#include "vorlen_client/theme/current_colors.h"
#include "vorlen_client/theme/vorlen_text_scale.h"
#include "vorlen_client/theme/vorlen_text_style.h"
#include "vorlen_client/theme/vorlen_text_theme.h"
#include "vorlen_client/widgets/form_column.h"
#include "vorlen_client/widgets/language_change.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace vorlen {

namespace {

// Makes a label without text; relabel fills it in. The label has no parent until a layout takes
// it, so each caller must add it to one.
QLabel* styledLabel(const VorlenTextStyle& style, const char* objectName)
{
    auto* label = new QLabel;
    label->setObjectName(QString::fromLatin1(objectName));
    label->setFont(style.font());
    return label;
}

VorlenTextStyle scaleStyle(VorlenTextScaleRole role)
{
    return vorlenTextScaleStyle(role, currentVorlenColors());
}

} // namespace

MeetingReviewSidebar::MeetingReviewSidebar(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("meetingReviewSidebar"));
    setFixedWidth(columnWidth);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(1, 0, 0, 0); // room for the left border
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("sidebarScroll"));
    // The content follows the viewport's width. With the horizontal bar switched off, wider
    // content would be cut off instead of scrolled to.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false); // the page background is painted below
    outer->addWidget(scroll);

    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("sidebarContent"));
    auto* column = new QVBoxLayout(content);
    // Of the 300 points, 1 goes to the border and 32 to these margins, which leaves 267 for the
    // rows, less whatever a vertical scroll bar takes.
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(0);
    scroll->setWidget(content);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    m_participantsTitle = styledLabel(VorlenTextTheme::sectionTitle({}), "participantsTitle");
    QFont countFont = VorlenTextStyle(12, QFont::Normal, std::nullopt, {}).font();
    m_speakerCount = new SummaryBadge(20, countFont, 8);
    m_speakerCount->setObjectName(QStringLiteral("speakerCount"));
    m_speakerCount->setFill(VorlenColorRole::surface);
    m_speakerCount->setForeground(VorlenColorRole::textMuted);
    header->addWidget(m_participantsTitle);
    header->addWidget(m_speakerCount);
    header->addStretch();
    column->addLayout(header);
    column->addSpacing(12);

    // Speaker rows get a layout of their own, so rows added later by refresh still land above the
    // summary heading.
    m_speakerLayout = new QVBoxLayout;
    m_speakerLayout->setSpacing(12);
    column->addLayout(m_speakerLayout);
    column->addSpacing(20);

    auto* summaryLine = new QHBoxLayout;
    m_summaryTitle = styledLabel(VorlenTextTheme::sectionTitle({}), "summaryTitle");
    m_copy = new QPushButton;
    m_copy->setObjectName(QStringLiteral("copySummaryButton"));
    setThemeRole(m_copy, "text");
    connect(m_copy, &QPushButton::clicked, this, [this] {
        if (m_onCopy)
            m_onCopy();
    });
    summaryLine->addWidget(m_summaryTitle);
    summaryLine->addStretch();
    summaryLine->addWidget(m_copy);
    column->addLayout(summaryLine);

    // Groups both lists so that refresh can hide them with one call. The 12-point gap under the
    // heading is this widget's own margin and goes away with it.
    m_summaryBody = new QWidget;
    m_summaryBody->setObjectName(QStringLiteral("sidebarSummary"));
    auto* body = new QVBoxLayout(m_summaryBody);
    body->setContentsMargins(0, 12, 0, 0);
    body->setSpacing(0);
    column->addWidget(m_summaryBody);

    m_takeaways = new QWidget;
    auto* takeaways = new QVBoxLayout(m_takeaways);
    takeaways->setContentsMargins(0, 0, 0, 0);
    takeaways->setSpacing(0);
    m_takeawaysTitle = styledLabel(scaleStyle(VorlenTextScaleRole::labelLarge), "keyTakeawaysTitle");
    takeaways->addWidget(m_takeawaysTitle);
    takeaways->addSpacing(8);
    m_takeawayLayout = new QVBoxLayout;
    m_takeawayLayout->setSpacing(0);
    takeaways->addLayout(m_takeawayLayout);
    body->addWidget(m_takeaways);

    m_actions = new QWidget;
    // No margins are set here: refresh sets them, because the top one depends on whether the
    // takeaways show.
    auto* actions = new QVBoxLayout(m_actions);
    actions->setSpacing(0);
    m_actionsTitle = styledLabel(scaleStyle(VorlenTextScaleRole::labelLarge), "actionItemsTitle");
    actions->addWidget(m_actionsTitle);
    actions->addSpacing(8);
    m_actionLayout = new QVBoxLayout;
    m_actionLayout->setSpacing(0);
    actions->addLayout(m_actionLayout);
    body->addWidget(m_actions);
    // Takes up spare height at the bottom, so short content stays at the top of the column.
    column->addStretch();

    relabelOnLanguageChange(this, [this] { relabel(); });
    // Brings the column into its empty state before any data arrives: speaker count 0, with the
    // copy button and the lists hidden.
    refresh();
}

// Replaces all the data at once, so the caller passes the full current state each time. The
// arguments are taken by value and moved into the members.
void MeetingReviewSidebar::setData(QList<MeetingSpeakerInfo> speakers,
                                   QList<std::pair<QString, double>> percentages,
                                   std::optional<MeetingSummary> summary, bool googleConnected)
{
    m_speakers = std::move(speakers);
    m_percentages = std::move(percentages);
    m_summary = std::move(summary);
    m_googleConnected = googleConnected;
    refresh();
}

void MeetingReviewSidebar::setOnCopy(std::function<void()> onCopy)
{
    m_onCopy = std::move(onCopy);
    // Whether the copy button shows depends on the callback being set, so a change of callback
    // must update the widgets.
    refresh();
}

void MeetingReviewSidebar::setOnAddToCalendar(std::function<void(int, QString)> onAddToCalendar)
{
    // Needs no refresh: the action buttons look the callback up when clicked, and their enabled
    // state depends on m_googleConnected alone.
    m_onAddToCalendar = std::move(onAddToCalendar);
}

// Leaves out the spare rows that refresh has hidden. isHidden() looks at the row's own state, so
// the answer is also right before the sidebar is on screen, when isVisible() would be false for
// every row.
QList<SpeakerShareRow*> MeetingReviewSidebar::speakerRows() const
{
    QList<SpeakerShareRow*> shown;
    for (SpeakerShareRow* row : m_speakerRows) {
        if (!row->isHidden())
            shown.append(row);
    }
    return shown;
}

void MeetingReviewSidebar::paintEvent(QPaintEvent*)
{
    const VorlenColors& colors = currentVorlenColors();
    QPainter painter(this);
    painter.fillRect(rect(), colors.background());
    painter.fillRect(QRect(0, 0, 1, height()), colors.border());
}

void MeetingReviewSidebar::relabel()
{
    const VorlenL10n texts = l10n();
    m_participantsTitle->setText(texts.participants());
    m_summaryTitle->setText(texts.summary());
    m_copy->setText(texts.copyLabel());
    m_takeawaysTitle->setText(texts.keyTakeaways());
    m_actionsTitle->setText(texts.actionItems());
    // The cast holds because makeActionRow gives each action row a SummaryIconButton as its
    // trailing widget. Putting another widget type there means changing this loop as well.
    for (SummaryListRow* row : m_actionRows)
        static_cast<SummaryIconButton*>(row->trailing())->setHint(texts.addToCalendar());
}

// A linear search in which the first entry wins if an id appears twice.
double MeetingReviewSidebar::percentageFor(const QString& speakerId) const
{
    for (const auto& [id, percentage] : m_percentages) {
        if (id == speakerId)
            return percentage;
    }
    return 0;
}

// Makes the widgets match the stored data. It can be called at any time and as often as needed,
// since it reuses the rows it already has.
void MeetingReviewSidebar::refresh()
{
    m_speakerCount->setText(QString::number(m_speakers.size()));
    // The pool of rows only grows. Going from 5 speakers to 3 keeps five rows and hides the last
    // two; going back to 5 shows them again without creating any.
    while (m_speakerRows.size() < m_speakers.size()) {
        auto* row = new SpeakerShareRow;
        row->setObjectName(QStringLiteral("speakerRow"));
        m_speakerLayout->addWidget(row);
        m_speakerRows.append(row);
    }
    for (qsizetype i = 0; i < m_speakerRows.size(); ++i) {
        // Only rows with a speaker are filled; the spare ones keep their old content and are
        // hidden just below.
        if (i < m_speakers.size())
            m_speakerRows[i]->setSpeaker(m_speakers[i], percentageFor(m_speakers[i].id));
        m_speakerRows[i]->setVisible(i < m_speakers.size());
    }

    m_copy->setVisible(m_onCopy && m_summary);
    m_summaryBody->setVisible(m_summary.has_value());
    // A missing summary is treated as one with empty lists, so the calls below need no case of
    // their own for it.
    const QStringList keyPoints = m_summary ? m_summary->keyPoints : QStringList();
    const QStringList actions = m_summary ? m_summary->actionItems : QStringList();
    showRowTexts(m_takeawayRows, keyPoints, [this](int index) { return makeTakeawayRow(index); });
    showRowTexts(m_actionRows, actions, [this](int index) { return makeActionRow(index); });
    m_takeaways->setVisible(!keyPoints.isEmpty());
    m_actions->setVisible(!actions.isEmpty());
    // 16 points between the two lists, only when both show.
    m_actions->layout()->setContentsMargins(0, keyPoints.isEmpty() ? 0 : 16, 0, 0);
    // Runs after showRowTexts, because a row made there starts out enabled whatever the Google
    // state is.
    for (SummaryListRow* row : m_actionRows)
        row->trailing()->setEnabled(m_googleConnected);
}

SummaryListRow* MeetingReviewSidebar::makeTakeawayRow(int index)
{
    auto* number = new SummaryBadge(22, VorlenTextStyle(11, QFont::DemiBold, std::nullopt, {}).font());
    number->setFill(VorlenColorRole::accentSoft);
    number->setForeground(VorlenColorRole::accent);
    // The index counts from 0 and the badge from 1, so the first takeaway shows 1.
    number->setText(QString::number(index + 1));
    auto* row = new SummaryListRow(number);
    row->setObjectName(QStringLiteral("takeawayRow"));
    row->setTextStyle(scaleStyle(VorlenTextScaleRole::bodyMedium));
    row->setLeadingGap(10);
    row->setBottomGap(10);
    m_takeawayLayout->addWidget(row);
    return row;
}

SummaryListRow* MeetingReviewSidebar::makeActionRow(int index)
{
    auto* button = new SummaryIconButton(QStringLiteral("event"), 18, VorlenColorRole::textMuted);
    button->setObjectName(QStringLiteral("sidebarAddToCalendarButton"));
    // relabel reaches only the rows that exist when it runs, so a row made later has to fetch its
    // hint here.
    button->setHint(l10n().addToCalendar());
    // The button keeps the index it was made with, while the summary may be replaced afterwards.
    // The text is therefore read at click time, and an index past the current list, such as 4 with
    // three items left, does nothing.
    connect(button, &QAbstractButton::clicked, this, [this, index] {
        if (m_onAddToCalendar && m_summary && index < m_summary->actionItems.size())
            m_onAddToCalendar(index, m_summary->actionItems[index]);
    });
    auto* row = new SummaryListRow(
        new SummaryGlyph(QStringLiteral("check_box_outline_blank"), 18, VorlenColorRole::accent), button);
    row->setObjectName(QStringLiteral("sidebarActionRow"));
    row->setTextStyle(scaleStyle(VorlenTextScaleRole::bodyMedium));
    row->setLeadingGap(8);
    row->setBottomGap(8);
    m_actionLayout->addWidget(row);
    return row;
}

} // namespace vorlen
