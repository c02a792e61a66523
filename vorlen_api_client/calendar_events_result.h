#pragma once

#include <QStringList>
#include <nlohmann/json_fwd.hpp>

namespace vorlen {

// The server's answer to creating calendar events: how many were created and the texts of
// those that failed.
struct CalendarEventsResult
{
    int created = 0;
    QStringList errors;

    static CalendarEventsResult fromJson(const nlohmann::ordered_json& json);
};

} // namespace vorlen
