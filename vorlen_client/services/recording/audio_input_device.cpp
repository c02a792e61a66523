/*
 * Converts an input device to and from a JSON object with the string fields "id" and "label", both
 * read as required.
 */
#include "vorlen_client/services/recording/audio_input_device.h"

#include "vorlen_client/services/recording/json_fields.h"

#include <nlohmann/json.hpp>

namespace vorlen {

AudioInputDevice AudioInputDevice::fromJson(const nlohmann::ordered_json& json)
{
    return {recording_json::requiredString(json, "audioInputDevice", "id"),
            recording_json::requiredString(json, "audioInputDevice", "label")};
}

nlohmann::ordered_json AudioInputDevice::toJson() const
{
    // The ordered object keeps "id" before "label".
    return {{"id", id.toStdString()}, {"label", label.toStdString()}};
}

} // namespace vorlen
