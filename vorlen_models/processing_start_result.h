#pragma once

#include <QString>
#include <nlohmann/json_fwd.hpp>
#include <optional>

namespace vorlen {

// The answer to a request to start processing. Reading it only proves the answer well formed.
struct ProcessingStartResult
{
    QString meetingId;
    QString jobId;
    std::optional<QString> status;

    static ProcessingStartResult fromJson(const nlohmann::ordered_json& json, const QString& path = {});

    friend bool operator==(const ProcessingStartResult&, const ProcessingStartResult&) = default;
};

} // namespace vorlen
