#pragma once

#include <QString>
#include <optional>

namespace vorlen {

// A bare marker, or a marker that carries a text.
enum class MeetingCueKind { mark, note };

// "note" gives `note`; anything else, or none, gives `mark`.
MeetingCueKind meetingCueKindFromString(const std::optional<QString>& text);
QString meetingCueKindName(MeetingCueKind kind);

} // namespace vorlen
