#pragma once

#include <QString>
#include <optional>

namespace vorlen {

// What the recording screen starts a new meeting with; the extra value of the "/record" route.
struct RecordSettings
{
    QString meetingName;
    std::optional<QString> folderId;
    bool includeCamera = false;
    bool includeSystemAudio = false;

    friend bool operator==(const RecordSettings&, const RecordSettings&) = default;
};

} // namespace vorlen
