/*
 * Applies one calendar edit to a copy of the event and returns the copy, leaving the input as it
 * was. Whole-day values are stored as midnight. The edits do not check the order of start and end,
 * so endsAfterStart has to be asked about the result.
 */
#include "vorlen_client/screens/review/calendar/calendar_event_edits.h"

namespace vorlen::calendar_edits {

namespace {

QDateTime atMidnight(const QDate& date)
{
    return QDateTime(date, QTime(0, 0));
}

} // namespace

CalendarEventInput withMode(const CalendarEventInput& input, CalendarEventMode mode, const QDateTime& now)
{
    CalendarEventInput next = input;
    next.mode = mode;
    const QDate businessDay = nextBusinessDay(now);
    switch (mode) {
    case CalendarEventMode::allDay:
        next.start = next.end = atMidnight(businessDay);
        break;
    case CalendarEventMode::dateSpan:
        next.start = atMidnight(businessDay);
        next.end = atMidnight(businessDay.addDays(1));
        break;
    case CalendarEventMode::timed:
        // Counts from the local date and does not skip weekends: on a Friday this gives Saturday.
        next.start = QDateTime(now.toLocalTime().date().addDays(1), QTime(9, 0));
        next.end = next.start.addSecs(3600);
        break;
    }
    return next;
}

CalendarEventInput withStartDate(const CalendarEventInput& input, const QDate& date)
{
    CalendarEventInput next = input;
    if (input.mode == CalendarEventMode::timed) {
        // An event from 30 March 22:00 to 31 March 01:00 moved to 2 April gives 3 days, so it ends
        // on 3 April at 01:00.
        const qint64 days = input.start.date().daysTo(date);
        next.start = QDateTime(date, input.start.time());
        next.end = QDateTime(input.end.date().addDays(days), input.end.time());
    } else {
        next.start = next.end = atMidnight(date);
    }
    return next;
}

CalendarEventInput withEndDate(const CalendarEventInput& input, const QDate& date)
{
    CalendarEventInput next = input;
    next.end = atMidnight(date);
    return next;
}

CalendarEventInput withStartTime(const CalendarEventInput& input, const QTime& time)
{
    CalendarEventInput next = input;
    // Seconds are dropped. The end stays put, so it may now lie before the start.
    next.start = QDateTime(input.start.date(), QTime(time.hour(), time.minute()));
    return next;
}

CalendarEventInput withEndTime(const CalendarEventInput& input, const QTime& time)
{
    CalendarEventInput next = input;
    next.end = QDateTime(input.end.date(), QTime(time.hour(), time.minute()));
    return next;
}

bool endsAfterStart(const CalendarEventInput& input)
{
    // Equal values pass, because an all-day event starts and ends at the same midnight.
    return input.end >= input.start;
}

} // namespace vorlen::calendar_edits
