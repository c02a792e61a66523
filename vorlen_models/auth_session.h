#pragma once

#include "vorlen_models/user.h"

#include <QString>
#include <nlohmann/json_fwd.hpp>

namespace vorlen {

// A bearer token issued by the server with the user it belongs to.
struct AuthSession
{
    QString token;
    User user;

    static AuthSession fromJson(const nlohmann::ordered_json& json, const QString& path = {});
    nlohmann::ordered_json toJson() const;

    friend bool operator==(const AuthSession&, const AuthSession&) = default;
};

} // namespace vorlen
