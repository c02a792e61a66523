/*
 * Reads and writes the user record and works out whether it belongs to a sub-account. The role and
 * the parent id are looked up with find, so that a missing key, null or odd text gives a default.
 */
#include "vorlen_models/user.h"

#include "vorlen_models/internal/json_reader.h"
#include "vorlen_models/internal/json_text.h"
#include "vorlen_models/internal/json_writer.h"
#include "vorlen_models/internal/record_readers.h"

namespace vorlen {

namespace {

std::optional<QString> readParentUserId(const JsonReader& reader)
{
    const auto* value = reader.find("parentUserId");
    // Null is caught before the conversion to text, so it counts as no parent. A text of " 17 "
    // becomes "17", and one of only spaces gives none.
    if (!value || value->is_null())
        return std::nullopt;
    QString text = jsonValueText(*value).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

} // namespace

User readUser(const JsonReader& reader)
{
    User user;
    user.id = reader.string("id");
    user.email = reader.string("email");
    user.name = reader.string("name");
    user.googleSub = reader.optionalString("googleSub");
    const auto* role = reader.find("role");
    user.role = role ? userRoleFromString(*role) : UserRole::owner;
    user.parentUserId = readParentUserId(reader);
    return user;
}

bool User::isSubaccount() const
{
    // Either sign is enough: an owner with parent "17" is a sub-account. The empty test matters
    // for users filled in by code, since readParentUserId never returns an empty id.
    return role == UserRole::subaccount || (parentUserId && !parentUserId->isEmpty());
}

User User::fromJson(const nlohmann::ordered_json& json, const QString& path)
{
    return readDocument(json, path, readUser);
}

nlohmann::ordered_json User::toJson() const
{
    auto json = nlohmann::ordered_json::object();
    json["id"] = jsonText(id);
    json["email"] = jsonText(email);
    json["name"] = jsonText(name);
    setWhenSet(json, "googleSub", googleSub);
    json["role"] = jsonText(userRoleName(role));
    setWhenSet(json, "parentUserId", parentUserId);
    return json;
}

} // namespace vorlen
