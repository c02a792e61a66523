/*
 * Translates roles to wire names and back; reading compares against userRoleName, so the spellings
 * live in one place.
 */
#include "vorlen_models/user_role.h"

#include "vorlen_models/internal/json_text.h"

#include <nlohmann/json.hpp>

namespace vorlen {

UserRole userRoleFromString(const nlohmann::ordered_json& value)
{
    if (value.is_null())
        return UserRole::owner;
    const QString text = jsonValueText(value).trimmed().toLower();
    // A new role must join this list too, or its own name reads back as owner.
    for (const auto role : {UserRole::owner, UserRole::subaccount, UserRole::superadmin}) {
        if (text == userRoleName(role))
            return role;
    }
    return UserRole::owner;
}

QString userRoleName(UserRole role)
{
    switch (role) {
    case UserRole::subaccount:
        return QStringLiteral("subaccount");
    case UserRole::superadmin:
        return QStringLiteral("superadmin");
    case UserRole::owner:
        // Shares the final return with values outside the enumerators.
        break;
    }
    return QStringLiteral("owner");
}

} // namespace vorlen
