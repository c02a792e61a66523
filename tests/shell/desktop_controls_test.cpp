/*
 * Drives the shell's small controls through simulated clicks, key presses and accessibility
 * actions, then compares what their callbacks recorded with what they display. Each test owns its
 * counters or lists and passes the control a lambda that captures them by reference, so the
 * recorder is declared before the control. For the sort button and the view toggle, a user's
 * choice is only reported. What they show changes when the test, acting as the screen, calls the
 * setter. Inner widgets are looked up by object name, which makes those names part of what is
 * tested.
 */
#include "shell_test_support.h"
#include "vorlen_client/l10n/vorlen_l10n.h"
#include "vorlen_client/shell/desktop_pill_sort_button.h"
#include "vorlen_client/shell/desktop_profile_button.h"
#include "vorlen_client/shell/desktop_search_field.h"
#include "vorlen_client/shell/desktop_view_mode_toggle.h"
#include "vorlen_client/shell/footer_action.h"
#include "vorlen_client/shell/record_circle_button.h"
#include "vorlen_client/shell/start_meeting_footer_content.h"
#include "vorlen_client/shell/view_mode_chip.h"

#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

namespace vorlen {
namespace {

using test::click;

class DesktopControlsTest : public ::testing::Test
{
protected:
    // Registered before a test body builds its widgets, because the size checks depend on the font
    // metrics.
    DesktopControlsTest() { test::useAppFonts(); }
};

TEST_F(DesktopControlsTest, SortMenuListsEveryOrderAndReportsTheChoice)
{
    const VorlenL10n texts = VorlenL10n::of(QLocale(QLocale::English));
    QList<SortMode> chosen;
    DesktopPillSortButton button(SortMode::duration, texts, [&](SortMode mode) { chosen.append(mode); });
    button.show();
    EXPECT_EQ(button.text(), QStringLiteral("Duration"));
    EXPECT_EQ(button.toolTip(), QStringLiteral("Sort"));

    // The click has to return with the menu still available, so the button must open it without
    // blocking. A nested menu loop would keep the test waiting here.
    click(&button);
    QMenu* menu = button.menu();
    ASSERT_NE(menu, nullptr);
    QStringList labels;
    QStringList bold;
    for (QAction* action : menu->actions()) {
        labels.append(action->text());
        // DemiBold is a lower limit, so heavier weights count as well. Exactly one entry, the
        // current mode, may reach it.
        if (action->font().weight() >= QFont::DemiBold)
            bold.append(action->text());
    }
    EXPECT_EQ(labels, (QStringList{"Newest first", "Name", "Folder", "Duration", "Language",
                                   "Recently updated", "Topic"}));
    EXPECT_EQ(bold, QStringList{"Duration"});
    // Both positions are global. With the button's top at y 100, the menu must start at 144 or
    // lower.
    EXPECT_GE(menu->pos().y(), button.mapToGlobal(QPoint(0, 0)).y() + 44);

    // Indexes start at zero, so 5 is the sixth label of the list above, Recently updated.
    menu->actions().at(5)->trigger();
    EXPECT_EQ(chosen, QList<SortMode>{SortMode::updated});
    // The screen decides what is shown: the pill keeps its mode until told otherwise.
    EXPECT_EQ(button.currentMode(), SortMode::duration);
    button.setCurrentMode(SortMode::updated);
    EXPECT_EQ(button.text(), QStringLiteral("Recently updated"));
}

TEST_F(DesktopControlsTest, SortMenuUsesTheGivenLanguage)
{
    const VorlenL10n swedish = VorlenL10n::of(QLocale(QLocale::Swedish));
    DesktopPillSortButton button(SortMode::date, swedish, {});
    button.show();
    click(&button);
    ASSERT_NE(button.menu(), nullptr);
    // The expected texts come from the same l10n object the button received. This proves which
    // language the button uses, not how a word is translated.
    EXPECT_EQ(button.menu()->actions().first()->text(), swedish.sortModeLabel(SortMode::date));
    EXPECT_EQ(button.toolTip(), swedish.sort());
    button.menu()->actions().first()->trigger(); // no action given: nothing happens
}

TEST_F(DesktopControlsTest, ViewToggleReportsTheChosenSegment)
{
    QList<MeetingsViewMode> chosen;
    DesktopViewModeToggle toggle(MeetingsViewMode::list, [&](MeetingsViewMode mode) { chosen.append(mode); });
    toggle.show();
    auto* list = toggle.findChild<ViewModeChip*>(QStringLiteral("viewModeList"));
    auto* grid = toggle.findChild<ViewModeChip*>(QStringLiteral("viewModeGrid"));
    ASSERT_TRUE(list && grid);
    EXPECT_EQ(list->size(), QSize(34, 30));
    EXPECT_EQ(grid->size(), QSize(34, 30));
    EXPECT_TRUE(list->isCurrent());
    EXPECT_FALSE(grid->isCurrent());

    click(grid);
    EXPECT_EQ(chosen, QList<MeetingsViewMode>{MeetingsViewMode::grid});
    EXPECT_TRUE(list->isCurrent()) << "unchanged until the screen sets the mode";

    toggle.setMode(MeetingsViewMode::grid);
    EXPECT_TRUE(grid->isCurrent());
    EXPECT_FALSE(list->isCurrent());
    click(list);
    // The whole list is compared, which also shows that setMode reported nothing itself: two
    // clicks, two entries.
    EXPECT_EQ(chosen, (QList<MeetingsViewMode>{MeetingsViewMode::grid, MeetingsViewMode::list}));
}

TEST_F(DesktopControlsTest, ViewToggleSegmentsChooseThroughTheirToggleAction)
{
    QList<MeetingsViewMode> chosen;
    DesktopViewModeToggle toggle(MeetingsViewMode::list, [&](MeetingsViewMode mode) { chosen.append(mode); });
    toggle.show();
    auto* list = toggle.findChild<ViewModeChip*>(QStringLiteral("viewModeList"));
    auto* grid = toggle.findChild<ViewModeChip*>(QStringLiteral("viewModeGrid"));
    ASSERT_TRUE(list && grid);

    // This path emits toggled without clicked, so a segment wired to clicks alone would miss it.
    // Whatever the action does to the checked state must be undone before it returns, as the
    // checks below run without waiting.
    test::toggleAsAssistiveTechnology(grid);
    EXPECT_EQ(chosen, QList<MeetingsViewMode>{MeetingsViewMode::grid});
    EXPECT_FALSE(grid->isChecked()) << "shows the screen's mode until the screen sets another";
    EXPECT_TRUE(list->isChecked());
    toggle.setMode(MeetingsViewMode::grid);
    EXPECT_TRUE(grid->isChecked());
    EXPECT_FALSE(list->isChecked());
}

TEST_F(DesktopControlsTest, StartMeetingRowStartsOnceWhereverPressed)
{
    int starts = 0;
    StartMeetingFooterContent row([&] { ++starts; }, QStringLiteral("Record audio with optional camera"),
                                  /*showChevron=*/true, /*compact=*/true);
    row.show();
    EXPECT_EQ(row.recordButton()->size(), QSize(40, 40));
    EXPECT_NE(row.findChild<QWidget*>(QStringLiteral("startMeetingChevron")), nullptr);

    click(row.recordButton());
    EXPECT_EQ(starts, 1) << "the button's press must not also reach the row";
    // Three pixels in from the right edge at half height, well away from the record button.
    click(&row, QPoint(row.width() - 3, row.height() / 2));
    EXPECT_EQ(starts, 2);
    // The press goes to the title widget, so the count rises only if the title lets it through to
    // the row.
    click(row.findChild<QWidget*>(QStringLiteral("startMeetingTitle")));
    EXPECT_EQ(starts, 3);
}

TEST_F(DesktopControlsTest, StartMeetingRowWithoutActionIsInert)
{
    StartMeetingFooterContent row({}, QStringLiteral("Starting is not possible"), /*showChevron=*/false,
                                  /*compact=*/false);
    row.show();
    EXPECT_EQ(row.recordButton()->size(), QSize(48, 48));
    EXPECT_EQ(row.findChild<QWidget*>(QStringLiteral("startMeetingChevron")), nullptr);
    EXPECT_FALSE(row.hasStartAction());
    click(row.recordButton());
    click(&row, QPoint(row.width() - 3, row.height() / 2));
    // The plain arrow keeps the row from looking clickable while it has no action.
    EXPECT_EQ(row.cursor().shape(), Qt::ArrowCursor);

    int starts = 0;
    // The two presses above had no action to run and must not be remembered: one more press gives
    // 1, not 3.
    row.setOnStart([&] { ++starts; });
    click(row.recordButton());
    EXPECT_EQ(starts, 1);
}

TEST_F(DesktopControlsTest, SearchFieldSubmitsOnReturnAndReportsTaps)
{
    int submits = 0;
    int taps = 0;
    DesktopSearchField field(QStringLiteral("Search meetings"));
    field.setOnSubmit([&] { ++submits; });
    field.setOnTap([&] { ++taps; });
    field.resize(400, 40);
    field.show();
    EXPECT_EQ(field.height(), 40);
    QLineEdit* edit = field.findChild<QLineEdit*>(QStringLiteral("searchField"));
    ASSERT_EQ(edit, field.lineEdit());
    EXPECT_EQ(edit->placeholderText(), QStringLiteral("Search meetings"));
    EXPECT_EQ(edit->accessibleName(), QStringLiteral("Search meetings"));

    // The event goes to the inner line edit, yet the field's own tap callback must run, so the
    // field has to notice presses on its child too.
    click(edit);
    EXPECT_EQ(taps, 1);
    QTest::keyClicks(edit, QStringLiteral("budget"));
    EXPECT_EQ(submits, 0) << "typing alone submits nothing";
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(submits, 1);
    EXPECT_EQ(field.text(), QStringLiteral("budget"));

    click(&field, QPoint(4, 20)); // on the field's edge, outside the text
    EXPECT_EQ(taps, 2);
}

TEST_F(DesktopControlsTest, ReadOnlySearchFieldIsAButton)
{
    int taps = 0;
    DesktopSearchField field(QStringLiteral("Search"));
    field.setOnTap([&] { ++taps; });
    field.setReadOnly(true);
    field.resize(400, 40);
    field.show();
    click(field.lineEdit());
    // Keys sent to a read-only field must leave the text empty, and they do not count as taps: the
    // total stays at the one click above.
    QTest::keyClicks(field.lineEdit(), QStringLiteral("abc"));
    EXPECT_EQ(field.text(), QString());
    EXPECT_EQ(taps, 1);
}

TEST_F(DesktopControlsTest, ProfileButtonRunsItsActionAndIsNamed)
{
    int taps = 0;
    DesktopProfileButton button([&] { ++taps; });
    button.show();
    EXPECT_EQ(button.size(), QSize(40, 40));
    // The test sets no object name, so the button must bring this one itself for lookups to work.
    EXPECT_EQ(button.objectName(), QStringLiteral("profileButton"));
    EXPECT_EQ(button.accessibleName(), QStringLiteral("Account"));
    click(&button);
    EXPECT_EQ(taps, 1);
}

TEST_F(DesktopControlsTest, FooterActionRunsItsAction)
{
    int presses = 0;
    FooterAction action(QStringLiteral("play_arrow"), QStringLiteral("Play"), [&] { ++presses; });
    action.show();
    // A lower limit rather than an exact height, which leaves room for taller text.
    EXPECT_GE(action.height(), 32);
    click(&action);
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(action.accessibleName(), QStringLiteral("Play"));
}

} // namespace
} // namespace vorlen
