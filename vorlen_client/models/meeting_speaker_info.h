#pragma once

#include <QString>

namespace vorlen {

// One speaker of a transcript, as every speaker-related view shows it.
struct MeetingSpeakerInfo
{
    QString id;
    // The transcript's name for the speaker, else the label of its first segment.
    QString name;
    // The speaker id again; shown under the name where it differs from it.
    QString detail;

    friend bool operator==(const MeetingSpeakerInfo&, const MeetingSpeakerInfo&) = default;
};

} // namespace vorlen
