#pragma once

#include "vorlen_models/meeting_status.h"

#include <QDateTime>
#include <QString>

namespace vorlen {

struct Meeting;
class VorlenL10n;

// False only for a meeting still recording that has no duration yet.
bool isVisibleMeeting(const Meeting& meeting);

// "12:05 AM": the 12-hour clock with English suffixes in every language.
QString formatMeetingClock(const QDateTime& localTime);
// 1..12 -> "Jan".."Dec" in every language; empty outside that range.
QString meetingMonthAbbreviation(int month);

// Times are milliseconds since the Unix epoch, shown in local time.
QString formatMeetingDateTime(qint64 ms, const VorlenL10n& texts,
                              const QDateTime& now = QDateTime::currentDateTime());
QString formatMeetingDuration(qint64 ms);
QString formatMeetingLanguage(const QString& language, const VorlenL10n& texts);
QString formatMeetingUpdated(qint64 ms, const VorlenL10n& texts,
                             const QDateTime& now = QDateTime::currentDateTime());
QString meetingStatusLabel(MeetingStatus status, const VorlenL10n& texts);
// "Mar 4, 2025 • 9:05 AM – 9:47 AM • 42m" in local time; the minutes only when they round to 1
// or more. English in every language.
QString meetingMeta(const Meeting& meeting);

} // namespace vorlen
