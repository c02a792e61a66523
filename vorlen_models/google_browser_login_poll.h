#pragma once

#include "vorlen_models/user.h"

#include <QString>
#include <nlohmann/json_fwd.hpp>
#include <optional>

namespace vorlen {

// One answer to polling a Google sign-in in the browser; a session once ready with both parts.
struct GoogleBrowserLoginPoll
{
    bool ready = false;
    std::optional<QString> token;
    std::optional<User> user;

    static GoogleBrowserLoginPoll fromJson(const nlohmann::ordered_json& json, const QString& path = {});

    friend bool operator==(const GoogleBrowserLoginPoll&, const GoogleBrowserLoginPoll&) = default;
};

} // namespace vorlen
