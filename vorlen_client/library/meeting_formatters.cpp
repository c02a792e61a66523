/*
 * Turns a meeting's raw values, such as epoch milliseconds, language strings and status, into the
 * short texts shown for it. The date and clock helpers are shared: formatMeetingDateTime builds on
 * them, and formatMeetingUpdated falls back to formatMeetingDateTime for older changes. Words that
 * depend on the language come from the catalog passed in, while month names, AM/PM and unit
 * letters are fixed. Callers can pass now, which makes the relative texts repeatable.
 */
#include "vorlen_client/library/meeting_formatters.h"

#include "vorlen_client/l10n/vorlen_l10n.h"
#include "vorlen_models/meeting.h"

#include <array>
#include <cmath>

namespace vorlen {

namespace {

constexpr qint64 msPerMinute = 60 * 1000;
constexpr qint64 msPerHour = 60 * msPerMinute;
constexpr qint64 msPerDay = 24 * msPerHour;

QString twoDigits(qint64 value)
{
    // Pads to width 2 in base 10: 5 gives "05", 12 stays "12".
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

} // namespace

bool isVisibleMeeting(const Meeting& meeting)
{
    // Any positive duration is enough, whatever the status; without one, the status decides.
    if (meeting.durationMs > 0)
        return true;
    return meeting.status == MeetingStatus::processing || meeting.status == MeetingStatus::ready ||
           meeting.status == MeetingStatus::error;
}

QString formatMeetingClock(const QDateTime& localTime)
{
    const QTime time = localTime.time();
    const int hour = time.hour();
    // Hours 0 and 12 both leave remainder 0 and must read 12: 0:05 is "12:05 AM", 12:05 is "12:05
    // PM", and 15:05 is "3:05 PM".
    const int dial = hour % 12 == 0 ? 12 : hour % 12;
    return QStringLiteral("%1:%2 %3")
        .arg(dial)
        .arg(twoDigits(time.minute()))
        .arg(hour < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
}

QString meetingMonthAbbreviation(int month)
{
    static const std::array<const char*, 12> names = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // Guards the array index; the month of an invalid QDate is 0 and ends here as an empty string.
    if (month < 1 || month > 12)
        return {};
    return QString::fromLatin1(names[static_cast<size_t>(month - 1)]);
}

QString formatMeetingDateTime(qint64 ms, const VorlenL10n& texts, const QDateTime& now)
{
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(ms);
    // Converted to local time so that both dates are counted in the same zone, whatever zone the
    // caller's now has.
    const QDate today = now.toLocalTime().date();
    const QDate date = local.date();
    const QString clock = formatMeetingClock(local);
    // Calendar days, not 24-hour spans between midnights: a day that loses an hour to
    // daylight saving would otherwise turn yesterday into today.
    const qint64 days = date.daysTo(today);
    if (days == 0)
        return texts.today() + QStringLiteral(", ") + clock;
    if (days == 1)
        return texts.yesterday() + QStringLiteral(", ") + clock;
    const QString monthDay =
        meetingMonthAbbreviation(date.month()) + QLatin1Char(' ') + QString::number(date.day());
    // The year appears only when it differs from today's: "Mar 4, 9:05 AM" against "Mar 4, 2024 ·
    // 9:05 AM". A date after today gives a negative day count and lands in these forms too.
    if (date.year() == today.year())
        return monthDay + QStringLiteral(", ") + clock;
    return monthDay + QStringLiteral(", ") + QString::number(date.year()) + QStringLiteral(" · ") + clock;
}

QString formatMeetingDuration(qint64 ms)
{
    if (ms < 1)
        return QStringLiteral("—");
    // Division cuts off rather than rounds. 3,725,000 ms is 1 hour and 3725 s; 3725 % 3600 = 125 s
    // gives 2 minutes, so the text is "1h 02m" and the last 5 seconds are dropped. 185,000 ms
    // gives "3m 05s", and 400 ms gives "0s".
    const qint64 hours = ms / msPerHour;
    const qint64 totalSeconds = ms / 1000;
    const qint64 minutes = (totalSeconds % 3600) / 60;
    const qint64 seconds = totalSeconds % 60;
    if (hours > 0)
        return QString::number(hours) + QStringLiteral("h ") + twoDigits(minutes) + QLatin1Char('m');
    if (minutes == 0)
        return QString::number(seconds) + QLatin1Char('s');
    return QString::number(minutes) + QStringLiteral("m ") + twoDigits(seconds) + QLatin1Char('s');
}

QString formatMeetingLanguage(const QString& language, const VorlenL10n& texts)
{
    // Matches codes and English names in any case. A code with a region, such as "en-US", matches
    // none of them and is returned at the end exactly as it came in.
    const QString lower = language.toLower();
    if (lower == u"sv" || lower == u"swedish")
        return texts.swedish();
    if (lower == u"en" || lower == u"english")
        return texts.english();
    if (lower == u"no" || lower == u"norwegian")
        return texts.norwegian();
    if (lower == u"da" || lower == u"danish")
        return texts.danish();
    if (lower == u"de" || lower == u"german")
        return texts.german();
    if (lower == u"fr" || lower == u"french")
        return texts.french();
    if (lower == u"es" || lower == u"spanish")
        return texts.spanish();
    if (lower.isEmpty() || lower == u"auto")
        return texts.languageAuto();
    return language;
}

QString formatMeetingUpdated(qint64 ms, const VorlenL10n& texts, const QDateTime& now)
{
    // Negative when ms lies after now, which leaves minutes below 1 and reads as just now.
    const qint64 elapsed = now.toMSecsSinceEpoch() - ms;
    const qint64 minutes = elapsed / msPerMinute;
    const qint64 hours = elapsed / msPerHour;
    const qint64 days = elapsed / msPerDay;
    // The tests run from the smallest unit up, each on whole units: 90 minutes passes the first
    // two and gives 1 hour, and 7 full days switch to the date.
    if (minutes < 1)
        return texts.updatedJustNow();
    if (hours < 1)
        return texts.updatedMinutesAgo(minutes);
    if (days < 1)
        return texts.updatedHoursAgo(hours);
    if (days < 7)
        return texts.updatedDaysAgo(days);
    return texts.updated() + QLatin1Char(' ') + formatMeetingDateTime(ms, texts, now);
}

QString meetingStatusLabel(MeetingStatus status, const VorlenL10n& texts)
{
    // There is no default, so the compiler can warn when a new status is not handled; a value
    // outside the enumerators falls to the error label below.
    switch (status) {
    case MeetingStatus::recording:
        return texts.meetingStatusRecording();
    case MeetingStatus::processing:
        return texts.meetingStatusProcessing();
    case MeetingStatus::ready:
        return texts.meetingStatusReady();
    case MeetingStatus::error:
        return texts.meetingStatusError();
    }
    return texts.meetingStatusError();
}

QString meetingMeta(const Meeting& meeting)
{
    const QDateTime start = QDateTime::fromMSecsSinceEpoch(meeting.start);
    const QDateTime end = QDateTime::fromMSecsSinceEpoch(meeting.start + meeting.durationMs);
    const QDate date = start.date();
    QString meta = meetingMonthAbbreviation(date.month()) + QLatin1Char(' ') + QString::number(date.day()) +
                   QStringLiteral(", ") + QString::number(date.year()) + QStringLiteral(" \u2022 ") +
                   formatMeetingClock(start) + QStringLiteral(" \u2013 ") + formatMeetingClock(end);
    if (meeting.durationMs >= 1) {
        // Divides as double to round to the nearest minute: 30,000 ms is 0.5 and becomes 1, 29,999
        // ms becomes 0 and adds nothing.
        const qint64 minutes = std::llround(double(meeting.durationMs) / msPerMinute);
        if (minutes >= 1)
            meta += QStringLiteral(" \u2022 ") + QString::number(minutes) + QLatin1Char('m');
    }
    return meta;
}

} // namespace vorlen
