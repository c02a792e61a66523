#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace vorlen {

// The local files of one take: where each source writes (or wrote) its recording.
struct TakeFiles
{
    std::optional<QString> micPath;
    std::optional<QString> systemAudioPath;
    std::optional<QString> cameraPath;

    friend bool operator==(const TakeFiles&, const TakeFiles&) = default;
};

} // namespace vorlen
