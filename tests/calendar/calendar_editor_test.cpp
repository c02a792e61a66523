// The calendar editor's edits and its sheet, at a fixed "now" in Stockholm time.

#include "qt_printers.h"
#include "run_task.h"
#include "vorlen_client/screens/review/calendar/calendar_event_editor_sheet.h"
#include "vorlen_client/screens/review/calendar/calendar_event_edits.h"
#include "vorlen_client/screens/review/calendar/date_time_pickers.h"

#include <QCalendarWidget>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace vorlen {
namespace {

using namespace calendar_edits;

// The times carry no zone, so they are local ones. Left out, hour and minute give midnight, the
// form in which the date-only modes keep their start and end.
QDateTime at(int year, int month, int day, int hour = 0, int minute = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute));
}

// A Friday afternoon.
const QDateTime friday = at(2025, 3, 7, 15, 0);

CalendarEventInput timed(QDateTime start, QDateTime end)
{
    CalendarEventInput input;
    input.title = QStringLiteral("Review");
    input.mode = CalendarEventMode::timed;
    input.start = std::move(start);
    input.end = std::move(end);
    input.description = QStringLiteral("Kept");
    input.attendees = {QStringLiteral("a@example.test")};
    return input;
}

// With "now" on Friday 7 March, the next business day is Monday 10 March, while tomorrow is
// Saturday 8 March. An all-day event ends on the day it starts, a fresh date span one day later.
TEST(CalendarEdits, ModesStartFromTheNextBusinessDayOrTomorrowMorningKeepingTheRest)
{
    const CalendarEventInput input = timed(at(2025, 3, 10, 13, 0), at(2025, 3, 10, 14, 0));
    const CalendarEventInput allDay = withMode(input, CalendarEventMode::allDay, friday);
    EXPECT_EQ(allDay.start, at(2025, 3, 10));
    EXPECT_EQ(allDay.end, allDay.start);
    const CalendarEventInput span = withMode(input, CalendarEventMode::dateSpan, friday);
    EXPECT_EQ(span.start, at(2025, 3, 10));
    EXPECT_EQ(span.end, at(2025, 3, 11));
    // Going back to timed does not restore 13:00 to 14:00: the span holds dates only, so the event
    // becomes one hour from 9:00, and the Saturday is not skipped.
    const CalendarEventInput morning = withMode(span, CalendarEventMode::timed, friday);
    EXPECT_EQ(morning.start, at(2025, 3, 8, 9, 0));
    EXPECT_EQ(morning.end, at(2025, 3, 8, 10, 0));
    EXPECT_EQ(morning.description, input.description);
    EXPECT_EQ(morning.attendees, input.attendees);
}

TEST(CalendarEdits, ATimedEventsDateMovesItsEndAlongSoItNeverEndsBeforeItStarts)
{
    // Ends after midnight: both ends move by the same number of days and keep their times.
    const CalendarEventInput late = timed(at(2025, 3, 10, 23, 0), at(2025, 3, 11, 1, 0));
    // From the 10th to the 14th is four days, so the end goes from 01:00 on the 11th to 01:00 on
    // the 15th. The move to the 3rd takes both ends back seven days.
    const CalendarEventInput moved = withStartDate(late, QDate(2025, 3, 14));
    EXPECT_EQ(moved.start, at(2025, 3, 14, 23, 0));
    EXPECT_EQ(moved.end, at(2025, 3, 15, 1, 0));
    EXPECT_TRUE(endsAfterStart(moved));
    const CalendarEventInput earlier = withStartDate(late, QDate(2025, 3, 3));
    EXPECT_EQ(earlier.end, at(2025, 3, 4, 1, 0));

    // A day event collapses to the chosen day; a span's end is its own button.
    CalendarEventInput span = withMode(late, CalendarEventMode::dateSpan, friday);
    span = withEndDate(span, QDate(2025, 3, 20));
    EXPECT_EQ(span.end, at(2025, 3, 20));
    const CalendarEventInput collapsed = withStartDate(span, QDate(2025, 3, 12));
    EXPECT_EQ(collapsed.start, at(2025, 3, 12));
    EXPECT_EQ(collapsed.end, at(2025, 3, 12));

    // Times keep their dates; an end time before the start is caught.
    const CalendarEventInput backwards = withEndTime(late, QTime(0, 30));
    // The end stays on the 11th, so 00:30 still comes after the start at 23:00 on the 10th.
    EXPECT_EQ(backwards.end, at(2025, 3, 11, 0, 30));
    // Here both ends share a date: 8:00 falls before 9:00 and is not rolled over to the next day.
    EXPECT_FALSE(
        endsAfterStart(withEndTime(timed(at(2025, 3, 10, 9, 0), at(2025, 3, 10, 10, 0)), QTime(8, 0))));
    // Seconds are dropped: 7:45:30 is kept as 7:45:00.
    EXPECT_EQ(withStartTime(late, QTime(7, 45, 30)).start, at(2025, 3, 10, 7, 45));
}

TEST(CalendarEventEditorSheet, RefusesABlankTitleAndAnEndBeforeTheStart)
{
    CalendarEventDraft draft;
    draft.title = QStringLiteral("Launch");
    draft.start = QStringLiteral("2025-03-10T09:00:00Z");
    draft.end = QStringLiteral("2025-03-10T10:00:00Z");
    CalendarEventEditorSheet sheet(QStringLiteral("Fallback"), draft, nullptr, friday);
    EXPECT_EQ(sheet.titleField()->text(), QStringLiteral("Launch"));
    // The draft's times are UTC and Stockholm is one hour ahead in early March, so 09:00Z shows as
    // 10:00.
    EXPECT_EQ(sheet.previewLabel()->text(), QStringLiteral("10/3/2025 \u00b7 10:00\u201311:00"));

    sheet.titleField()->setText(QStringLiteral("   "));
    sheet.createButton()->click();
    EXPECT_FALSE(sheet.result()) << "a blank title creates nothing";

    // An end time before the start: Save is off and the sheet says why.
    sheet.titleField()->setText(QStringLiteral(" Launch review "));
    auto* endTime = sheet.findChild<QPushButton*>(QStringLiteral("calendarEndTimeButton"));
    // Queued before the click, so that the picker is filled in even if the click runs an event
    // loop of its own and returns only when the picker closes. A failed ASSERT inside leaves the
    // lambda, not the test.
    QTimer::singleShot(0, &sheet, [&sheet] {
        auto* picker = sheet.findChild<TimePickerDialog*>();
        ASSERT_NE(picker, nullptr);
        picker->findChild<QTimeEdit*>()->setTime(QTime(8, 0));
        picker->accept();
    });
    endTime->click();
    ASSERT_TRUE(QTest::qWaitFor([&sheet] { return !sheet.createButton()->isEnabled(); }));
    // Nothing shows the sheet here, so isVisible() would be false for the label either way;
    // isHidden() tells whether the label itself is hidden.
    EXPECT_FALSE(sheet.findChild<QLabel*>(QStringLiteral("calendarEndBeforeStart"))->isHidden());

    sheet.setMode(CalendarEventMode::allDay);
    EXPECT_TRUE(sheet.createButton()->isEnabled());
    sheet.createButton()->click();
    ASSERT_TRUE(sheet.result());
    // The spaces around the title are trimmed off, and an all-day start is written as a bare date.
    EXPECT_EQ(sheet.result()->title, QStringLiteral("Launch review"));
    EXPECT_EQ(sheet.result()->toJson()["start"], "2025-03-10");
    EXPECT_EQ(sheet.result()->toJson()["allDay"], true);
}

} // namespace
} // namespace vorlen
