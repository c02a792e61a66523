// The summary views offscreen: what they show for a summary, and what their controls call.

#include "qt_printers.h"
#include "vorlen_client/screens/review/summary/collapsible_summary_section.h"
#include "vorlen_client/screens/review/summary/insights_decisions_view.h"
#include "vorlen_client/screens/review/summary/meeting_review_sidebar.h"
#include "vorlen_client/screens/review/summary/speaker_share_row.h"
#include "vorlen_client/screens/review/summary/summary_badge.h"
#include "vorlen_client/screens/review/summary/summary_icon_button.h"
#include "vorlen_client/screens/review/summary/summary_list_row.h"
#include "vorlen_client/screens/review/summary/summary_section_header.h"
#include "vorlen_client/screens/review/summary/summary_tab_view.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>

namespace vorlen::test {
namespace {

// Feeds sample summaries and speakers to the review widgets and checks the texts, visibility and
// callbacks that result. Data goes in through setSummary or setData; clicks come back out through
// callbacks, and a section opens or closes only when the test hands the new flag back with a
// setter. Row widgets are kept across updates, so several tests hold a row or button pointer over
// a second update and look at it again. The widgets are shown before visibility is checked,
// because isVisible() is false for anything inside a window that is not shown.
MeetingSummary sampleSummary()
{
    MeetingSummary summary;
    summary.overview = QStringLiteral("We planned the launch.");
    summary.keyPoints = {QStringLiteral("Launch moves to May"), QStringLiteral("Budget is approved")};
    summary.actionItems = {QStringLiteral("Send the budget"), QStringLiteral("Book the venue"),
                           QStringLiteral("Draft the press release")};
    summary.decisions = {QStringLiteral("Ship in May")};
    return summary;
}

// Rows the section shows (rows left over from a longer list are hidden, not removed).
QStringList shownTexts(const CollapsibleSummarySection& section)
{
    QStringList texts;
    for (int i = 0; i < section.rowCount(); ++i) {
        // The cast is unchecked, so only pass sections whose rows are all SummaryListRow; the
        // section filled with a plain QLabel in the first test must not come here.
        auto* row = static_cast<SummaryListRow*>(section.row(i));
        // Uses isHidden() and not isVisible(): a row in a closed section is invisible through its
        // parent but not hidden itself. That is why the closed Actions section still yields its
        // three texts below.
        if (!row->isHidden())
            texts.append(row->text());
    }
    return texts;
}

SummaryIconButton* calendarButton(const CollapsibleSummarySection& section, int index)
{
    // The index counts all rows, hidden ones included. Both casts are unchecked and rely on the
    // row being an action row with a SummaryIconButton at its end.
    return static_cast<SummaryIconButton*>(static_cast<SummaryListRow*>(section.row(index))->trailing());
}

TEST(CollapsibleSummarySectionTest, HeaderCountsAndTheOwnerOpensAndCloses)
{
    CollapsibleSummarySection section;
    int toggles = 0;
    section.setOnToggle([&toggles] { ++toggles; });
    section.setTitle(QStringLiteral("Key points"));
    // The count is whatever the caller sets and is not taken from the rows: the header shows 3
    // while the section holds one.
    section.setCount(3);
    section.addRow(new QLabel(QStringLiteral("one")));
    section.show();
    EXPECT_EQ(section.header()->text(), QStringLiteral("Key points \u00B7 3"));
    EXPECT_FALSE(section.body()->isVisible());
    EXPECT_FALSE(section.header()->isExpanded());

    QTest::mouseClick(section.header(), Qt::LeftButton);
    EXPECT_EQ(toggles, 1);
    EXPECT_FALSE(section.isExpanded()); // the owner decides
    section.setExpanded(true);
    EXPECT_TRUE(section.body()->isVisible());
    EXPECT_TRUE(section.header()->isExpanded());

    // Space must do the same as a click: toggles goes from 1 to 2, so the header also works
    // without a mouse.
    section.header()->setFocus();
    QTest::keyClick(section.header(), Qt::Key_Space);
    EXPECT_EQ(toggles, 2);
    section.setExpanded(false);
    EXPECT_FALSE(section.body()->isVisible());
    EXPECT_EQ(section.rowCount(), 1);
}

TEST(SummaryTabViewTest, ShowsKeyPointsAndActionsWithTheScreensFlags)
{
    SummaryTabView view;
    int keyPointToggles = 0;
    int actionToggles = 0;
    view.onToggleKeyPoints = [&] { ++keyPointToggles; };
    view.onToggleActions = [&] { ++actionToggles; };
    EXPECT_TRUE(view.isEmpty());
    view.setSummary(sampleSummary());
    view.show();
    EXPECT_FALSE(view.isEmpty());

    EXPECT_EQ(view.keyPointsSection()->header()->text(), QStringLiteral("Key points \u00B7 2"));
    EXPECT_EQ(view.actionsSection()->header()->text(), QStringLiteral("Actions \u00B7 3"));
    EXPECT_EQ(shownTexts(*view.keyPointsSection()), sampleSummary().keyPoints);
    EXPECT_EQ(shownTexts(*view.actionsSection()), sampleSummary().actionItems);
    // Open and closed at first, as the screen's flags start.
    EXPECT_TRUE(view.keyPointsSection()->body()->isVisible());
    EXPECT_FALSE(view.actionsSection()->body()->isVisible());

    QTest::mouseClick(view.actionsSection()->header(), Qt::LeftButton);
    QTest::mouseClick(view.keyPointsSection()->header(), Qt::LeftButton);
    EXPECT_EQ(actionToggles, 1);
    EXPECT_EQ(keyPointToggles, 1);
    view.setActionsExpanded(true);
    view.setKeyPointsExpanded(false);
    EXPECT_TRUE(view.actionsSection()->body()->isVisible());
    EXPECT_FALSE(view.keyPointsSection()->body()->isVisible());
}

TEST(SummaryTabViewTest, ListsShrinkAndGrowInPlaceAndEmptyListsHide)
{
    SummaryTabView view;
    view.setSummary(sampleSummary());
    view.show();
    // Kept to prove, after the update from three actions to one, that row 0 is the same widget
    // with new text and not a rebuilt one.
    QWidget* firstAction = view.actionsSection()->row(0);

    MeetingSummary shorter = sampleSummary();
    shorter.keyPoints.clear();
    shorter.actionItems = {QStringLiteral("Only this")};
    view.setSummary(shorter);
    EXPECT_FALSE(view.keyPointsSection()->isVisible());
    EXPECT_EQ(view.actionsSection()->header()->text(), QStringLiteral("Actions \u00B7 1"));
    EXPECT_EQ(shownTexts(*view.actionsSection()), QStringList{QStringLiteral("Only this")});
    EXPECT_EQ(view.actionsSection()->row(0), firstAction);
    EXPECT_FALSE(view.isEmpty());

    MeetingSummary nothing = sampleSummary();
    nothing.keyPoints.clear();
    nothing.actionItems.clear();
    // The overview and the decision are still set here, so isEmpty() goes by key points and
    // actions alone.
    view.setSummary(nothing);
    EXPECT_FALSE(view.keyPointsSection()->isVisible());
    EXPECT_FALSE(view.actionsSection()->isVisible());
    EXPECT_TRUE(view.isEmpty());
    view.setSummary(std::nullopt);
    EXPECT_TRUE(view.isEmpty());
}

TEST(SummaryTabViewTest, CalendarButtonsFollowTheGoogleConnection)
{
    SummaryTabView view;
    std::vector<std::pair<int, QString>> asked;
    view.onAddToCalendar = [&asked](int index, QString text) { asked.emplace_back(index, text); };
    view.setSummary(sampleSummary());
    view.setActionsExpanded(true);
    view.show();

    SummaryIconButton* second = calendarButton(*view.actionsSection(), 1);
    // Google counts as not connected until setGoogleConnected(true) is called, so the button
    // starts disabled and its tooltip says why.
    EXPECT_FALSE(second->isEnabled());
    EXPECT_EQ(second->toolTip(), QStringLiteral("Connect Google in Account to add calendar events"));
    EXPECT_EQ(second->accessibleName(), second->toolTip());
    QTest::mouseClick(second, Qt::LeftButton);
    EXPECT_TRUE(asked.empty());

    // The same button pointer is used on both sides of this call: existing rows must be updated in
    // place, including their tooltip and accessible name.
    view.setGoogleConnected(true);
    EXPECT_TRUE(second->isEnabled());
    EXPECT_EQ(second->toolTip(), QStringLiteral("Add to calendar"));
    EXPECT_EQ(second->accessibleName(), QStringLiteral("Add to calendar"));
    QTest::mouseClick(second, Qt::LeftButton);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], std::make_pair(1, QStringLiteral("Book the venue")));

    // Rows added later take the current state.
    MeetingSummary longer = sampleSummary();
    longer.actionItems.append(QStringLiteral("Fourth"));
    // Growing from three to four actions adds row 3 without setGoogleConnected being called again;
    // the view has to remember the flag and apply it to the new button.
    view.setSummary(longer);
    SummaryIconButton* fourth = calendarButton(*view.actionsSection(), 3);
    EXPECT_TRUE(fourth->isEnabled());
    EXPECT_EQ(fourth->accessibleName(), QStringLiteral("Add to calendar"));
    QTest::mouseClick(fourth, Qt::LeftButton);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1], std::make_pair(3, QStringLiteral("Fourth")));
}

TEST(InsightsDecisionsViewTest, ShowsDecisionsWhenThereAreAny)
{
    InsightsDecisionsView view;
    int toggles = 0;
    view.onToggleDecisions = [&toggles] { ++toggles; };
    view.setSummary(sampleSummary());
    view.show();
    EXPECT_FALSE(view.isEmpty());
    EXPECT_EQ(view.decisionsSection()->header()->text(), QStringLiteral("Decisions \u00B7 1"));
    EXPECT_FALSE(view.decisionsSection()->body()->isVisible());
    QTest::mouseClick(view.decisionsSection()->header(), Qt::LeftButton);
    EXPECT_EQ(toggles, 1);
    view.setDecisionsExpanded(true);
    EXPECT_EQ(shownTexts(*view.decisionsSection()), QStringList{QStringLiteral("Ship in May")});

    MeetingSummary undecided = sampleSummary();
    // Key points and actions remain, yet the view reports empty: it goes by decisions alone.
    undecided.decisions.clear();
    view.setSummary(undecided);
    EXPECT_TRUE(view.isEmpty());
    EXPECT_FALSE(view.decisionsSection()->isVisible());
    view.setSummary(std::nullopt);
    EXPECT_TRUE(view.isEmpty());
}

// One row of the rounding table. The name becomes part of the test's name, so it must be unique
// and made of letters and digits.
struct PercentageCase
{
    const char* name;
    double percentage;
    const char* expected;
};

class TalkPercentageTextTest : public ::testing::TestWithParam<PercentageCase>
{};

// Positive halves go up: 62.5 gives 63% and 0.5 gives 1%, where rounding halves to even would give
// 62% and 0%. A small positive share such as 0.4 still yields 0%, so a speaker who talked briefly
// keeps a figure.
TEST_P(TalkPercentageTextTest, RoundsHalfAwayFromZeroAndHidesNothing)
{
    EXPECT_EQ(talkPercentageText(GetParam().percentage), QString::fromUtf8(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(Shares, TalkPercentageTextTest,
                         ::testing::Values(PercentageCase{"Tiny", 0.4, "0%"},
                                           PercentageCase{"Half", 0.5, "1%"}, PercentageCase{"Zero", 0.0, ""},
                                           PercentageCase{"Negative", -3.0, ""},
                                           PercentageCase{"UpAtHalf", 62.5, "63%"},
                                           PercentageCase{"Down", 37.49, "37%"},
                                           PercentageCase{"Everything", 100.0, "100%"},
                                           PercentageCase{"NotANumber", std::nan(""), ""}),
                         [](const auto& info) { return std::string(info.param.name); });

// Covers three cases: a name that differs from the detail, no name at all, and a name equal to the
// detail. The tests pick them by position, so the order matters.
QList<MeetingSpeakerInfo> sampleSpeakers()
{
    return {{QStringLiteral("speaker_1"), QStringLiteral("Anna"), QStringLiteral("speaker_1")},
            {QStringLiteral("speaker_2"), QString(), QStringLiteral("speaker_2")},
            {QStringLiteral("Bo"), QStringLiteral("Bo"), QStringLiteral("Bo")}};
}

TEST(MeetingReviewSidebarTest, ParticipantsWithTheirShares)
{
    MeetingReviewSidebar sidebar;
    // Shares are not keyed by the shown name: Anna's is found under speaker_1. The third speaker
    // has no entry on purpose.
    sidebar.setData(sampleSpeakers(),
                    {{QStringLiteral("speaker_1"), 0.4}, {QStringLiteral("speaker_2"), 99.6}}, std::nullopt,
                    false);
    sidebar.show();
    EXPECT_EQ(sidebar.width(), 300);
    EXPECT_EQ(sidebar.findChild<SummaryBadge*>(QStringLiteral("speakerCount"))->text(), QStringLiteral("3"));

    const QList<SpeakerShareRow*> rows = sidebar.speakerRows();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0]->avatar()->text(), QStringLiteral("A"));
    EXPECT_EQ(rows[0]->nameLabel()->text(), QStringLiteral("Anna"));
    EXPECT_TRUE(rows[0]->detailLabel()->isVisible());
    EXPECT_EQ(rows[0]->detailLabel()->text(), QStringLiteral("speaker_1"));
    EXPECT_TRUE(rows[0]->percentageLabel()->isVisible());
    // Each share is rounded on its own: 0.4 becomes 0% and 99.6 becomes 100%. The first label
    // stays visible because its share is above zero.
    EXPECT_EQ(rows[0]->percentageLabel()->text(), QStringLiteral("0%"));

    EXPECT_EQ(rows[1]->avatar()->text(), QStringLiteral("?"));
    EXPECT_EQ(rows[1]->percentageLabel()->text(), QStringLiteral("100%"));

    // No entry counts as no time: no percentage; a detail equal to the name is not repeated.
    EXPECT_EQ(rows[2]->avatar()->text(), QStringLiteral("B"));
    EXPECT_FALSE(rows[2]->percentageLabel()->isVisible());
    EXPECT_FALSE(rows[2]->detailLabel()->isVisible());

    // Fewer speakers: the same row widgets, the rest hidden.
    sidebar.setData({sampleSpeakers()[2]}, {{QStringLiteral("Bo"), 0.0}}, std::nullopt, false);
    // speakerRows() gives only the rows in use, here one of the three made earlier. The list in
    // rows was taken before the update, and its first pointer must still be the live widget.
    ASSERT_EQ(sidebar.speakerRows().size(), 1);
    EXPECT_EQ(sidebar.speakerRows()[0], rows[0]);
    EXPECT_EQ(rows[0]->nameLabel()->text(), QStringLiteral("Bo"));
    EXPECT_FALSE(rows[0]->percentageLabel()->isVisible());
    EXPECT_EQ(sidebar.findChild<SummaryBadge*>(QStringLiteral("speakerCount"))->text(), QStringLiteral("1"));
}

TEST(MeetingReviewSidebarTest, CopyNeedsACallbackAndASummary)
{
    MeetingReviewSidebar sidebar;
    int copies = 0;
    // Shown first, as otherwise the copy button would be invisible for that reason alone and the
    // next check would prove nothing.
    sidebar.show();
    sidebar.setData(sampleSpeakers(), {}, sampleSummary(), false);
    EXPECT_FALSE(sidebar.copyButton()->isVisible());
    // Setting the callback must reveal the button by itself; no setData follows to refresh it.
    sidebar.setOnCopy([&copies] { ++copies; });
    ASSERT_TRUE(sidebar.copyButton()->isVisible());
    EXPECT_EQ(sidebar.copyButton()->text(), QStringLiteral("Copy"));
    QTest::mouseClick(sidebar.copyButton(), Qt::LeftButton);
    EXPECT_EQ(copies, 1);
    sidebar.setData(sampleSpeakers(), {}, std::nullopt, false);
    EXPECT_FALSE(sidebar.copyButton()->isVisible());
    EXPECT_FALSE(sidebar.findChild<QWidget*>(QStringLiteral("sidebarSummary"))->isVisible());
}

TEST(MeetingReviewSidebarTest, TakeawaysAreNumberedAndActionsGoToTheCalendarWhenConnected)
{
    MeetingReviewSidebar sidebar;
    std::vector<std::pair<int, QString>> asked;
    sidebar.setOnAddToCalendar([&asked](int index, QString text) { asked.emplace_back(index, text); });
    sidebar.setData(sampleSpeakers(), {}, sampleSummary(), false);
    sidebar.show();

    // The lookup goes by object name and also finds hidden rows, so the exact count relies on this
    // sidebar having been filled only once.
    const QList<SummaryListRow*> takeaways =
        sidebar.findChildren<SummaryListRow*>(QStringLiteral("takeawayRow"));
    ASSERT_EQ(takeaways.size(), 2);
    EXPECT_EQ(static_cast<SummaryBadge*>(takeaways[0]->leading())->text(), QStringLiteral("1"));
    EXPECT_EQ(static_cast<SummaryBadge*>(takeaways[1]->leading())->text(), QStringLiteral("2"));
    EXPECT_EQ(takeaways[1]->text(), QStringLiteral("Budget is approved"));
    EXPECT_EQ(sidebar.findChild<QLabel*>(QStringLiteral("keyTakeawaysTitle"))->text(),
              QStringLiteral("Key Takeaways"));
    EXPECT_EQ(sidebar.findChild<QLabel*>(QStringLiteral("actionItemsTitle"))->text(),
              QStringLiteral("Action Items"));

    const QList<SummaryListRow*> actions =
        sidebar.findChildren<SummaryListRow*>(QStringLiteral("sidebarActionRow"));
    ASSERT_EQ(actions.size(), 3);
    QAbstractButton* third = actions[2]->trailing();
    // Unlike the button in SummaryTabView, this one keeps the text "Add to calendar" while
    // disabled and does not mention connecting.
    EXPECT_FALSE(third->isEnabled());
    EXPECT_EQ(third->toolTip(), QStringLiteral("Add to calendar"));
    EXPECT_EQ(third->accessibleName(), QStringLiteral("Add to calendar"));
    QTest::mouseClick(third, Qt::LeftButton);
    EXPECT_TRUE(asked.empty());

    // The last argument is the connected flag. The pointer in third was fetched before this call,
    // so the second setData must reuse the action rows.
    sidebar.setData(sampleSpeakers(), {}, sampleSummary(), true);
    EXPECT_TRUE(third->isEnabled());
    QTest::mouseClick(third, Qt::LeftButton);
    ASSERT_EQ(asked.size(), 1u);
    // Indexes start at 0 while the takeaway badges start at 1: the third action reports 2.
    EXPECT_EQ(asked[0], std::make_pair(2, QStringLiteral("Draft the press release")));
}

} // namespace
} // namespace vorlen::test
