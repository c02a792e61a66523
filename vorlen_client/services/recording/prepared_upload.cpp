/*
 * Converts an upload description to and from JSON, with the same three keys on both sides.
 */
#include "vorlen_client/services/recording/prepared_upload.h"

#include "vorlen_client/services/recording/json_fields.h"

#include <nlohmann/json.hpp>

namespace vorlen {

PreparedUpload PreparedUpload::fromJson(const nlohmann::ordered_json& json)
{
    // Braced initialisers run from left to right, so when several members are bad the exception
    // names the first, beginning with filePath.
    return {recording_json::requiredString(json, "preparedUpload", "filePath"),
            recording_json::requiredString(json, "preparedUpload", "fileName"),
            recording_json::requiredString(json, "preparedUpload", "contentType")};
}

nlohmann::ordered_json PreparedUpload::toJson() const
{
    return {{"filePath", filePath.toStdString()},
            {"fileName", fileName.toStdString()},
            {"contentType", contentType.toStdString()}};
}

} // namespace vorlen
