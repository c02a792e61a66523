#pragma once

#include <QDateTime>
#include <QString>

namespace vorlen {

class VorlenL10n;

// The start time of a recent meeting: "Today, …" and "Yesterday, …" as in the meeting list,
// otherwise "Mar 3, 3:07 PM" without a year, even for another year.
QString recentMeetingSubtitle(qint64 ms, const VorlenL10n& texts,
                              const QDateTime& now = QDateTime::currentDateTime());

// Whole minutes, halves rounded up, and "m" ("2m"); "—" for no duration.
QString formatDurationShort(qint64 ms);

} // namespace vorlen
