/*
 * Builds the calendar event an editor starts from and turns an event into its JSON and its preview
 * label. defaultCalendarInput begins with a plain one-hour event and lays a draft's dates and
 * texts over it. Inside the program the last day of an event is included, while drafts and the
 * written end of a date span use the day after, so takeDraftDates subtracts a day and
 * formatCalendarValue adds one. The overloads taking `now` do the work; the others pass them the
 * current time.
 */
#include "vorlen_client/models/calendar_event_input.h"

#include "vorlen_models/calendar_event_draft.h"

#include <QRegularExpression>
#include <QTime>
#include <array>
#include <nlohmann/json.hpp>

namespace vorlen {

namespace {

std::string utf8(const QString& text)
{
    return text.toStdString();
}

QDateTime localMidnight(const QDate& date)
{
    return QDateTime(date, QTime(0, 0));
}

// A date alone ("2025-03-04"), as opposed to a date-time.
bool isDateOnly(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    return pattern.match(text).hasMatch();
}

std::optional<QDate> readDate(const QString& text)
{
    // The pattern checks only the shape: "2025-02-30" passes it and is then rejected as an invalid
    // date.
    if (!isDateOnly(text))
        return std::nullopt;
    const QDate date = QDate::fromString(text, Qt::ISODate);
    return date.isValid() ? std::optional(date) : std::nullopt;
}

// A text with a zone or "Z" is converted to local time; one without is already local.
std::optional<QDateTime> readDateTime(const QString& text)
{
    const QDateTime value = QDateTime::fromString(text, Qt::ISODateWithMs);
    return value.isValid() ? std::optional(value.toLocalTime()) : std::nullopt;
}

CalendarEventInput plainDefault(const QString& title, const QDateTime& now)
{
    CalendarEventInput input;
    input.title = title;
    // The day is taken after conversion to local time, since a UTC `now` can fall on another date.
    // On 4 March 2025 this gives 5 March, 09:00 to 10:00.
    input.start = QDateTime(now.toLocalTime().date().addDays(1), QTime(9, 0));
    input.end = input.start.addSecs(3600);
    input.mode = CalendarEventMode::timed;
    return input;
}

// Sets the timing from the draft's dates; false when they do not read as dates.
bool takeDraftDates(CalendarEventInput& input, const QString& start, const QString& end)
{
    // The start alone decides between whole days and times. A date-only start therefore needs a
    // date-only end, or the draft's dates are refused.
    if (isDateOnly(start)) {
        const std::optional<QDate> first = readDate(start);
        const std::optional<QDate> endDay = readDate(end);
        // Both failure returns come before any write to input, so its earlier timing stays whole.
        if (!first || !endDay)
            return false;
        const QDate last = endDay->addDays(-1); // the draft's end is exclusive
        // Start 2025-03-04 with end 2025-03-05 gives a last day of 4 March, so allDay. With end
        // 2025-03-07 the last day is 6 March, so dateSpan.
        input.mode = *first == last ? CalendarEventMode::allDay : CalendarEventMode::dateSpan;
        input.start = localMidnight(*first);
        input.end = input.mode == CalendarEventMode::allDay ? input.start : localMidnight(last);
        return true;
    }
    const std::optional<QDateTime> from = readDateTime(start);
    const std::optional<QDateTime> to = readDateTime(end);
    if (!from || !to)
        return false;
    input.mode = CalendarEventMode::timed;
    input.start = *from;
    input.end = *to;
    return true;
}

QString isoDate(const QDate& date)
{
    // Year, month and day are padded with zeros to a fixed width: 5 March 2025 becomes
    // "2025-03-05".
    return QStringLiteral("%1-%2-%3")
        .arg(date.year(), 4, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

QString clock(const QDateTime& value)
{
    return value.toLocalTime().time().toString(QStringLiteral("HH:mm"));
}

QString formatDay(const QDateTime& value, const QString& localeName)
{
    const QDate date = value.toLocalTime().date();
    // The prefix test accepts "sv" as well as "sv_SE".
    if (localeName.startsWith(QLatin1String("sv"))) {
        static const std::array<const char*, 7> weekdays = {"mån", "tis", "ons", "tor", "fre", "lör", "sön"};
        static const std::array<const char*, 12> months = {"jan", "feb", "mar", "apr", "maj", "jun",
                                                           "jul", "aug", "sep", "okt", "nov", "dec"};
        // dayOfWeek() runs from 1 for Monday to 7 for Sunday and month() from 1 to 12, hence the -
        // 1. The value must hold a valid date, because both indexes come straight from it.
        return QString::fromUtf8(weekdays[std::size_t(date.dayOfWeek() - 1)]) + QLatin1Char(' ') +
               QString::number(date.day()) + QLatin1Char(' ') +
               QString::fromUtf8(months[std::size_t(date.month() - 1)]);
    }
    // Numbers are not padded here, so 4 March 2025 reads "4/3/2025".
    return QStringLiteral("%1/%2/%3").arg(date.day()).arg(date.month()).arg(date.year());
}

} // namespace

nlohmann::ordered_json CalendarEventInput::toJson() const
{
    // ordered_json keeps keys in the order they are inserted, so the order of these statements is
    // the order sent.
    nlohmann::ordered_json json;
    json["title"] = utf8(title);
    json["start"] = utf8(formatCalendarValue(start, mode, false));
    json["end"] = utf8(formatCalendarValue(end, mode, true));
    json["allDay"] = mode != CalendarEventMode::timed;
    if (description && !description->isEmpty())
        json["description"] = utf8(*description);
    // Creating the array first makes an event without attendees send [] and not leave the key out.
    json["attendees"] = nlohmann::ordered_json::array();
    for (const QString& attendee : attendees)
        json["attendees"].push_back(utf8(attendee));
    return json;
}

CalendarEventInput defaultCalendarInput(const QString& fallbackTitle,
                                        const std::optional<CalendarEventDraft>& draft)
{
    return defaultCalendarInput(fallbackTitle, draft, QDateTime::currentDateTime());
}

CalendarEventInput defaultCalendarInput(const QString& fallbackTitle,
                                        const std::optional<CalendarEventDraft>& draft, const QDateTime& now)
{
    if (!draft)
        return plainDefault(fallbackTitle, now);
    const QString start = draft->start.trimmed();
    const QString end = draft->end.trimmed();
    if (start.isEmpty() || end.isEmpty())
        return plainDefault(fallbackTitle, now);
    // Dates that do not read as dates still leave the editor something valid to start from,
    // without losing what else the draft says.
    CalendarEventInput input = plainDefault(fallbackTitle, now);
    // The result can be ignored: on false the input still has the plain default's times.
    takeDraftDates(input, start, end);
    input.title = draft->title.isEmpty() ? fallbackTitle : draft->title;
    input.description = draft->description;
    input.attendees = draft->attendees;
    return input;
}

QDate nextBusinessDay()
{
    return nextBusinessDay(QDateTime::currentDateTime());
}

QDate nextBusinessDay(const QDateTime& now)
{
    QDate day = now.toLocalTime().date().addDays(1);
    // From a Friday, tomorrow is Saturday and the loop moves on to Monday. Public holidays are not
    // considered.
    while (day.dayOfWeek() == Qt::Saturday || day.dayOfWeek() == Qt::Sunday)
        day = day.addDays(1);
    return day;
}

QString formatCalendarValue(const QDateTime& value, CalendarEventMode mode, bool isEnd)
{
    if (mode == CalendarEventMode::timed) {
        // With local time one hour ahead of UTC, 09:00 on 5 March 2025 becomes
        // "2025-03-05T08:00:00.000Z".
        const QDateTime utc = value.toUTC();
        const QTime time = utc.time();
        return isoDate(utc.date()) + QStringLiteral("T%1:%2:%3.%4Z")
                                         .arg(time.hour(), 2, 10, QLatin1Char('0'))
                                         .arg(time.minute(), 2, 10, QLatin1Char('0'))
                                         .arg(time.second(), 2, 10, QLatin1Char('0'))
                                         .arg(time.msec(), 3, 10, QLatin1Char('0'));
    }
    const QDate day = value.toLocalTime().date();
    // A date span whose last day is 6 March 2025 ends as "2025-03-07". An allDay end keeps its own
    // date, the same as the start's.
    return isoDate(mode == CalendarEventMode::dateSpan && isEnd ? day.addDays(1) : day);
}

QString calendarPreviewLabel(const CalendarEventInput& input, const QString& localeName)
{
    switch (input.mode) {
    case CalendarEventMode::allDay:
        return formatDay(input.start, localeName);
    case CalendarEventMode::timed:
        // Only the start's day is shown, followed by both clock times, as in "4/3/2025 ·
        // 09:00–10:00".
        return formatDay(input.start, localeName) + QStringLiteral(" \u00B7 ") + clock(input.start) +
               QStringLiteral("\u2013") + clock(input.end);
    case CalendarEventMode::dateSpan:
        return formatDay(input.start, localeName) + QStringLiteral(" \u2013 ") +
               formatDay(input.end, localeName);
    }
    return {};
}

} // namespace vorlen
