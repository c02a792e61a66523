/*
 * Builds the tab buttons from one table and reports a click as the tab's enum value. A click does
 * not change the selection here: the owner gets the tab through onSelect and answers with
 * setSelected. m_buttons is filled in table order, so a button and its table row share an index.
 */
#include "vorlen_client/screens/review/meeting_review_tab_bar.h"

#include "vorlen_client/screens/review/review_tab_button.h"
#include "vorlen_client/theme/current_colors.h"

#include <QHBoxLayout>
#include <QPainter>

namespace vorlen {

namespace {

struct TabEntry
{
    MeetingReviewTab tab;
    const char* icon;
    const char* label; // the same in every language
    const char* objectName;
};

// The order has to follow the numeric values of MeetingReviewTab, because button() uses the value
// as an index.
constexpr TabEntry kTabs[] = {
    {MeetingReviewTab::transcript, "subject", "Transcript", "transcriptTab"},
    {MeetingReviewTab::summary, "summarize", "Summary", "summaryTab"},
    {MeetingReviewTab::insights, "lightbulb_outline", "Insights", "insightsTab"},
    {MeetingReviewTab::chat, "chat_bubble_outline", "Chat", "chatTab"},
};

} // namespace

MeetingReviewTabBar::MeetingReviewTabBar(std::function<void(MeetingReviewTab)> onSelect, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("reviewTabBar"));
    auto* row = new QHBoxLayout(this);
    // The free pixel at the bottom is where paintEvent draws its line; without it the buttons
    // would cover the line.
    row->setContentsMargins(0, 0, 0, 1);
    row->setSpacing(0);
    for (const TabEntry& entry : kTabs) {
        auto* button = new ReviewTabButton(QString::fromLatin1(entry.icon), QString::fromLatin1(entry.label));
        button->setObjectName(QString::fromLatin1(entry.objectName));
        connect(button, &QAbstractButton::clicked, this, [onSelect, tab = entry.tab] { onSelect(tab); });
        row->addWidget(button, 1);
        m_buttons.append(button);
    }
}

void MeetingReviewTabBar::setSelected(MeetingReviewTab tab)
{
    for (qsizetype i = 0; i < m_buttons.size(); ++i)
        m_buttons[i]->setSelected(kTabs[i].tab == tab);
}

ReviewTabButton* MeetingReviewTabBar::button(MeetingReviewTab tab) const
{
    // value() gives a null pointer for an index outside the list.
    return m_buttons.value(qsizetype(tab));
}

void MeetingReviewTabBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(QRect(0, height() - 1, width(), 1), currentVorlenColors().border());
}

} // namespace vorlen
