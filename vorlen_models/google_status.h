#pragma once

#include <QString>
#include <nlohmann/json_fwd.hpp>
#include <optional>

namespace vorlen {

// The user's Google connection as the server sees it.
struct GoogleStatus
{
    bool connected = false;
    std::optional<QString> email;

    static GoogleStatus fromJson(const nlohmann::ordered_json& json, const QString& path = {});

    friend bool operator==(const GoogleStatus&, const GoogleStatus&) = default;
};

} // namespace vorlen
