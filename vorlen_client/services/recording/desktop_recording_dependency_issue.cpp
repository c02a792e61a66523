/*
 * Converts a recording dependency issue to and from a JSON object with the string fields "title"
 * and "detail", both read as required.
 */
#include "vorlen_client/services/recording/desktop_recording_dependency_issue.h"

#include "vorlen_client/services/recording/json_fields.h"

#include <nlohmann/json.hpp>

namespace vorlen {

DesktopRecordingDependencyIssue DesktopRecordingDependencyIssue::fromJson(const nlohmann::ordered_json& json)
{
    return {recording_json::requiredString(json, "desktopRecordingDependencyIssue", "title"),
            recording_json::requiredString(json, "desktopRecordingDependencyIssue", "detail")};
}

nlohmann::ordered_json DesktopRecordingDependencyIssue::toJson() const
{
    // Text goes out as UTF-8, "title" before "detail".
    return {{"title", title.toStdString()}, {"detail", detail.toStdString()}};
}

} // namespace vorlen
