#pragma once

#include "vorlen_client/models/calendar_event_mode.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <nlohmann/json_fwd.hpp>
#include <optional>

namespace vorlen {

struct CalendarEventDraft;

// A calendar event as the user confirmed it. Times are local. In the day modes `start` and `end`
// are midnights of the first and last day (both included); for allDay they are equal.
struct CalendarEventInput
{
    QString title;
    QDateTime start;
    QDateTime end;
    CalendarEventMode mode = CalendarEventMode::timed;
    std::optional<QString> description;
    QStringList attendees;

    // What the server is sent: "title", "start", "end", "allDay", "description" (only when
    // present and not empty), "attendees", in this order.
    nlohmann::ordered_json toJson() const;

    friend bool operator==(const CalendarEventInput&, const CalendarEventInput&) = default;
};

// The event an editor starts from: the draft's dates when they read as dates, else tomorrow
// 09:00-10:00. A draft with blank dates gives the plain default (fallback title, nothing else);
// one whose dates do not parse keeps its title, description and attendees.
CalendarEventInput defaultCalendarInput(const QString& fallbackTitle,
                                        const std::optional<CalendarEventDraft>& draft);
CalendarEventInput defaultCalendarInput(const QString& fallbackTitle,
                                        const std::optional<CalendarEventDraft>& draft, const QDateTime& now);

// Tomorrow, or the Monday after when tomorrow is a Saturday or a Sunday.
QDate nextBusinessDay();
QDate nextBusinessDay(const QDateTime& now);

// The wire form of one end of an event: a UTC instant with milliseconds and "Z" when timed,
// else a date; the end of a date span is exclusive, so it is written one day later.
QString formatCalendarValue(const QDateTime& value, CalendarEventMode mode, bool isEnd);

// A short label of the event's days and times for lists. `localeName` is a language code,
// optionally with "_" and a region ("sv", "en_GB"); Swedish gets Swedish day and month names.
QString calendarPreviewLabel(const CalendarEventInput& input, const QString& localeName);

} // namespace vorlen
