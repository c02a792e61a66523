/*
 * Declares a plain value record for a team member and its conversion from and to JSON.
 */
#pragma once

#include "vorlen_models/user_role.h"

#include <QString>
#include <nlohmann/json_fwd.hpp>

namespace vorlen {

// One sub-account of an account owner.
struct TeamMember
{
    QString id;
    QString email;
    QString name;
    // Matches what the reader gives when the role key is missing.
    UserRole role = UserRole::owner;
    qint64 createdAt = 0;

    static TeamMember fromJson(const nlohmann::ordered_json& json, const QString& path = {});
    nlohmann::ordered_json toJson() const;

    friend bool operator==(const TeamMember&, const TeamMember&) = default;
};

} // namespace vorlen
