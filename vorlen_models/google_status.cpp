/*
 * Reads the connection state with no required key: when missing or null, connected is false and
 * email is none, while a wrong type throws.
 */
#include "vorlen_models/google_status.h"

#include "vorlen_models/internal/json_reader.h"

namespace vorlen {

namespace {

GoogleStatus readGoogleStatus(const JsonReader& reader)
{
    GoogleStatus status;
    status.connected = reader.flag("connected");
    status.email = reader.optionalString("email");
    return status;
}

} // namespace

GoogleStatus GoogleStatus::fromJson(const nlohmann::ordered_json& json, const QString& path)
{
    return readDocument(json, path, readGoogleStatus);
}

} // namespace vorlen
