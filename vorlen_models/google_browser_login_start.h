#pragma once

#include <QString>
#include <nlohmann/json_fwd.hpp>

namespace vorlen {

// The start of a Google sign-in in the browser: the page to open and the attempt to poll.
struct GoogleBrowserLoginStart
{
    QString url;
    QString state;

    static GoogleBrowserLoginStart fromJson(const nlohmann::ordered_json& json, const QString& path = {});

    friend bool operator==(const GoogleBrowserLoginStart&, const GoogleBrowserLoginStart&) = default;
};

} // namespace vorlen
