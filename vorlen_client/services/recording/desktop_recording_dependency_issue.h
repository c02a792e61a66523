#pragma once

#include <QString>
#include <nlohmann/json_fwd.hpp>

namespace vorlen {

// Something the computer lacks for recording: a title and a detail to show.
struct DesktopRecordingDependencyIssue
{
    QString title;
    QString detail;

    static DesktopRecordingDependencyIssue fromJson(const nlohmann::ordered_json& json);
    nlohmann::ordered_json toJson() const;

    friend bool operator==(const DesktopRecordingDependencyIssue&,
                           const DesktopRecordingDependencyIssue&) = default;
};

} // namespace vorlen
