/*
 * Converts a session between JSON and its struct, leaving the nested user to readUser() and
 * User::toJson().
 */
#include "vorlen_models/auth_session.h"

#include "vorlen_models/internal/json_reader.h"
#include "vorlen_models/internal/json_writer.h"
#include "vorlen_models/internal/record_readers.h"

namespace vorlen {

namespace {

AuthSession readAuthSession(const JsonReader& reader)
{
    AuthSession session;
    session.token = reader.secretString("token");
    session.user = reader.object("user", readUser);
    return session;
}

} // namespace

AuthSession AuthSession::fromJson(const nlohmann::ordered_json& json, const QString& path)
{
    return readDocument(json, path, readAuthSession);
}

// The result holds the token as plain text, so it needs the same care as the token itself. The
// ordered object keeps "token" ahead of "user".
nlohmann::ordered_json AuthSession::toJson() const
{
    auto json = nlohmann::ordered_json::object();
    json["token"] = jsonText(token);
    json["user"] = user.toJson();
    return json;
}

} // namespace vorlen
