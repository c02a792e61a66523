#pragma once

#include "vorlen_client/models/calendar_event_input.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

namespace vorlen {

// The calendar editor's changes to an event, each giving a new event. `now` is the moment the
// defaults count from.
namespace calendar_edits {

// New dates for the mode: a day, two days, or tomorrow 09:00-10:00.
CalendarEventInput withMode(const CalendarEventInput& input, CalendarEventMode mode, const QDateTime& now);
// The "Date" or "Start date" button. A timed event moves its end by as many days as its start,
// keeping its time, so that it never ends before it starts; a day starts and ends the event
// otherwise (a span collapses to that day).
CalendarEventInput withStartDate(const CalendarEventInput& input, const QDate& date);
// The "End date" button of a date span.
CalendarEventInput withEndDate(const CalendarEventInput& input, const QDate& date);
CalendarEventInput withStartTime(const CalendarEventInput& input, const QTime& time);
CalendarEventInput withEndTime(const CalendarEventInput& input, const QTime& time);
// False when the event ends before it starts: the editor will not send it.
bool endsAfterStart(const CalendarEventInput& input);

} // namespace calendar_edits

} // namespace vorlen
