#pragma once

#include <QString>

namespace vorlen {

// The processing state of a meeting.
enum class MeetingStatus { recording, processing, ready, error };

// Exact, case-sensitive match of a wire name; any other text is `error`.
MeetingStatus meetingStatusFromString(const QString& text);
QString meetingStatusName(MeetingStatus status);

} // namespace vorlen
