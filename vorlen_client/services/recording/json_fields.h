#pragma once

#include <QString>
#include <nlohmann/json_fwd.hpp>

namespace vorlen::recording_json {

// Reads a required string member of a JSON object; throws JsonTypeError otherwise.
QString requiredString(const nlohmann::ordered_json& json, const char* record, const char* key);

} // namespace vorlen::recording_json
