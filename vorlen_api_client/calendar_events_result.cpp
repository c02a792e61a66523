/*
 * Reads the answer to a calendar request into a count and a list of error texts. Both keys are
 * optional, so an empty object gives 0 and no errors, while a wrong type raises JsonTypeError.
 */
#include "vorlen_api_client/calendar_events_result.h"

#include "vorlen_models/json_type_error.h"

#include <nlohmann/json.hpp>

namespace vorlen {

namespace {

// An optional array: missing or null reads as empty, anything else but an array fails.
const nlohmann::ordered_json* optionalArray(const nlohmann::ordered_json& json, const char* key)
{
    const auto it = json.find(key);
    if (it == json.end() || it->is_null())
        return nullptr;
    if (!it->is_array())
        throw JsonTypeError(QString::fromLatin1(key), QStringLiteral("an array"),
                            QString::fromUtf8(it->type_name()));
    // Points into the caller's document, so it is valid only while that lives unchanged.
    return &*it;
}

} // namespace

CalendarEventsResult CalendarEventsResult::fromJson(const nlohmann::ordered_json& json)
{
    if (!json.is_object())
        throw JsonTypeError(QString(), QStringLiteral("an object"), QString::fromUtf8(json.type_name()));
    CalendarEventsResult result;
    if (const auto* created = optionalArray(json, "created"))
        result.created = static_cast<int>(created->size());
    if (const auto* errors = optionalArray(json, "errors")) {
        // Errors that are not strings are kept as their JSON text: {"code":5} becomes that same
        // text instead of failing the read.
        for (const auto& error : *errors)
            result.errors.append(
                QString::fromStdString(error.is_string() ? error.get<std::string>() : error.dump()));
    }
    return result;
}

} // namespace vorlen
