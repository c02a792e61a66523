/*
 * Converts cue kinds to their wire names and back. Reading compares with the name that writing
 * produces, so the two cannot disagree; the match is case-sensitive.
 */
#include "vorlen_models/meeting_cue_kind.h"

namespace vorlen {

MeetingCueKind meetingCueKindFromString(const std::optional<QString>& text)
{
    return text && *text == meetingCueKindName(MeetingCueKind::note) ? MeetingCueKind::note
                                                                     : MeetingCueKind::mark;
}

QString meetingCueKindName(MeetingCueKind kind)
{
    return kind == MeetingCueKind::note ? QStringLiteral("note") : QStringLiteral("mark");
}

} // namespace vorlen
