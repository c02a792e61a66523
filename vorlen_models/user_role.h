#pragma once

#include <QString>
#include <nlohmann/json_fwd.hpp>

namespace vorlen {

enum class UserRole { owner, subaccount, superadmin };

// Lenient: the value's text, trimmed and lower-cased, matched against the wire names. Null, an
// empty text or an unknown one gives `owner`.
UserRole userRoleFromString(const nlohmann::ordered_json& value);
QString userRoleName(UserRole role);

} // namespace vorlen
