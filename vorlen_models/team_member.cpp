/*
 * Converts a TeamMember from and to JSON. Both directions spell out the same keys, so a key
 * changed in one must change in the other.
 */
#include "vorlen_models/team_member.h"

#include "vorlen_models/internal/json_reader.h"
#include "vorlen_models/internal/json_writer.h"

namespace vorlen {

namespace {

TeamMember readTeamMember(const JsonReader& reader)
{
    TeamMember member;
    member.id = reader.string("id");
    member.email = reader.string("email");
    member.name = reader.string("name");
    // A missing key gives owner here; a present one goes to userRoleFromString, which gives owner
    // for null or an unknown name.
    const auto* role = reader.find("role");
    member.role = role ? userRoleFromString(*role) : UserRole::owner;
    member.createdAt = reader.integer("createdAt");
    return member;
}

} // namespace

TeamMember TeamMember::fromJson(const nlohmann::ordered_json& json, const QString& path)
{
    return readDocument(json, path, readTeamMember);
}

nlohmann::ordered_json TeamMember::toJson() const
{
    auto json = nlohmann::ordered_json::object();
    json["id"] = jsonText(id);
    json["email"] = jsonText(email);
    json["name"] = jsonText(name);
    json["role"] = jsonText(userRoleName(role));
    json["createdAt"] = createdAt;
    return json;
}

} // namespace vorlen
