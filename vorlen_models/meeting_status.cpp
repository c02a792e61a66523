/*
 * Converts meeting states to their wire names and back, with the names spelled only in
 * meetingStatusName.
 */
#include "vorlen_models/meeting_status.h"

namespace vorlen {

MeetingStatus meetingStatusFromString(const QString& text)
{
    // A new state must be added to this list as well as to the switch, or its name would read back
    // as error.
    for (const auto status :
         {MeetingStatus::recording, MeetingStatus::processing, MeetingStatus::ready, MeetingStatus::error}) {
        if (text == meetingStatusName(status))
            return status;
    }
    return MeetingStatus::error;
}

QString meetingStatusName(MeetingStatus status)
{
    switch (status) {
    case MeetingStatus::recording:
        return QStringLiteral("recording");
    case MeetingStatus::processing:
        return QStringLiteral("processing");
    case MeetingStatus::ready:
        return QStringLiteral("ready");
    case MeetingStatus::error:
        // Shares the return below, which also covers a value outside the enum.
        break;
    }
    return QStringLiteral("error");
}

} // namespace vorlen
