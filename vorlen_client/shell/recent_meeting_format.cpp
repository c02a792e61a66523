/*
 * Turns a start time and a length, both in milliseconds, into the short texts of a recent meeting.
 */
#include "vorlen_client/shell/recent_meeting_format.h"

#include "vorlen_client/library/meeting_formatters.h"

namespace vorlen {

QString recentMeetingSubtitle(qint64 ms, const VorlenL10n& texts, const QDateTime& now)
{
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(ms);
    // Counts calendar days, not 24-hour spans: 23:50 seen at 00:10 is already 1. A future date
    // gives a negative count and takes the month form below.
    const qint64 days = local.date().daysTo(now.toLocalTime().date());
    if (days == 0 || days == 1)
        return formatMeetingDateTime(ms, texts, now);
    return meetingMonthAbbreviation(local.date().month()) + QLatin1Char(' ') +
           QString::number(local.date().day()) + QStringLiteral(", ") + formatMeetingClock(local);
}

// For example, 90,000 ms is one minute with 30,000 left over and gives "2m", while 29,999 ms gives
// "0m" and not the dash.
QString formatDurationShort(qint64 ms)
{
    if (ms <= 0)
        return QStringLiteral("—");
    constexpr qint64 msPerMinute = 60 * 1000;
    // Rounded without adding first, so the largest durations cannot overflow.
    const qint64 minutes = ms / msPerMinute + (ms % msPerMinute >= msPerMinute / 2 ? 1 : 0);
    return QString::number(minutes) + QLatin1Char('m');
}

} // namespace vorlen
