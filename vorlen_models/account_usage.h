#pragma once

#include <QString>
#include <nlohmann/json_fwd.hpp>
#include <optional>

namespace vorlen {

// The plan and usage of the signed-in account. Its integers are read leniently: missing, null or
// unreadable values (fractions included) give 0, and texts of digits are parsed.
struct AccountUsage
{
    qint64 recordingMinutesUsed = 0;
    qint64 aiRequestsUsed = 0;
    qint64 recordingMinutesLimit = 0;
    qint64 aiRequestsLimit = 0;
    qint64 subaccountLimit = 0;
    qint64 subaccountCount = 0;
    std::optional<QString> planName;

    // The trimmed plan name, or "Free" when there is none.
    QString displayPlanName() const;

    static AccountUsage fromJson(const nlohmann::ordered_json& json, const QString& path = {});

    friend bool operator==(const AccountUsage&, const AccountUsage&) = default;
};

} // namespace vorlen
