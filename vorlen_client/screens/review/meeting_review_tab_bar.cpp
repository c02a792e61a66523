/*
 * Builds the review's four tabs from one table and reports the tab that becomes chosen. An
 * exclusive button group keeps a single tab checked, and the toggled signal of its buttons is the
 * one path to onSelect, whether the change came from the user or from setSelected. An
 * accessibility factory describes the bar and its buttons as a tab list with tabs.
 */
#include "vorlen_client/screens/review/meeting_review_tab_bar.h"

#include "vorlen_client/screens/review/review_tab_button.h"
#include "vorlen_client/theme/current_colors.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QButtonGroup>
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

// The order matters: buttons are appended in this order and button() finds them by the enum's
// numeric value, so an entry must stand at the index its tab has in MeetingReviewTab.
constexpr TabEntry kTabs[] = {
    {MeetingReviewTab::transcript, "subject", "Transcript", "transcriptTab"},
    {MeetingReviewTab::summary, "summarize", "Summary", "summaryTab"},
    {MeetingReviewTab::insights, "lightbulb_outline", "Insights", "insightsTab"},
    {MeetingReviewTab::chat, "chat_bubble_outline", "Chat", "chatTab"},
};

// A tab as a page tab: selectable, selected while chosen, and pressing it chooses it.
class ReviewTabAccessible : public QAccessibleWidget
{
public:
    explicit ReviewTabAccessible(ReviewTabButton* button) : QAccessibleWidget(button, QAccessible::PageTab) {}

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.selectable = true;
        state.selected = button()->isChecked();
        return state;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    // Toggle is accepted as well as press, and both go through click(), so the choice takes the
    // same route as a mouse click.
    void doAction(const QString& actionName) override
    {
        if (actionName == pressAction() || actionName == toggleAction())
            button()->click();
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    // The cast holds because the constructor takes nothing but a ReviewTabButton.
    ReviewTabButton* button() const { return static_cast<ReviewTabButton*>(widget()); }
};

// Qt offers objects of other kinds here too; null lets it look for another interface. The object's
// type is tested rather than the class name, since MeetingReviewTabBar has no Q_OBJECT and so
// reports its base class's name.
QAccessibleInterface* reviewTabsAccessible(const QString&, QObject* object)
{
    if (auto* button = dynamic_cast<ReviewTabButton*>(object))
        return new ReviewTabAccessible(button);
    if (auto* bar = dynamic_cast<MeetingReviewTabBar*>(object))
        return new QAccessibleWidget(bar, QAccessible::PageTabList);
    return nullptr;
}

} // namespace

MeetingReviewTabBar::MeetingReviewTabBar(std::function<void(MeetingReviewTab)> onSelect, QWidget* parent)
    : QWidget(parent), m_group(new QButtonGroup(this))
{
    // A static initialiser runs once, so the first bar installs the factory for the whole process
    // and later bars skip it.
    static const bool accessibleTabs = [] {
        QAccessible::installFactory(&reviewTabsAccessible);
        return true;
    }();
    Q_UNUSED(accessibleTabs);
    setObjectName(QStringLiteral("reviewTabBar"));
    auto* row = new QHBoxLayout(this);
    // The one pixel at the bottom keeps the buttons off the hairline that paintEvent draws there.
    row->setContentsMargins(0, 0, 0, 1);
    row->setSpacing(0);
    for (const TabEntry& entry : kTabs) {
        auto* button = new ReviewTabButton(QString::fromLatin1(entry.icon), QString::fromLatin1(entry.label));
        button->setObjectName(QString::fromLatin1(entry.objectName));
        // The value as it changes, not the click: toggle() and assistive technology choose too.
        connect(button, &QAbstractButton::toggled, this, [onSelect, tab = entry.tab](bool chosen) {
            // The tab that loses the choice toggles too, with false, and must not be reported.
            if (chosen)
                onSelect(tab);
        });
        m_group->addButton(button);
        row->addWidget(button, 1);
        m_buttons.append(button);
    }
}

void MeetingReviewTabBar::setSelected(MeetingReviewTab tab)
{
    // The group unchooses the others.
    if (ReviewTabButton* chosen = button(tab))
        chosen->setSelected(true);
}

ReviewTabButton* MeetingReviewTabBar::button(MeetingReviewTab tab) const
{
    // An index outside the list gives null, which setSelected checks for.
    return m_buttons.value(qsizetype(tab));
}

void MeetingReviewTabBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(QRect(0, height() - 1, width(), 1), currentVorlenColors().border());
}

} // namespace vorlen
