#pragma once

#include "vorlen_models/user_role.h"

#include <QString>
#include <nlohmann/json_fwd.hpp>
#include <optional>

namespace vorlen {

// The signed-in user. Also kept on the device in its JSON form.
struct User
{
    QString id;
    QString email;
    QString name;
    std::optional<QString> googleSub;
    UserRole role = UserRole::owner;
    // Read from any JSON value's text, trimmed; none when that is empty.
    std::optional<QString> parentUserId;

    // A sub-account by role, or by having a parent account.
    bool isSubaccount() const;
    bool canManageTeam() const { return !isSubaccount(); }

    static User fromJson(const nlohmann::ordered_json& json, const QString& path = {});
    nlohmann::ordered_json toJson() const;

    friend bool operator==(const User&, const User&) = default;
};

} // namespace vorlen
