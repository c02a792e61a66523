#pragma once

#include <QString>
#include <nlohmann/json_fwd.hpp>
#include <optional>

namespace vorlen {

// A folder of meetings; `parentId` is none for a top-level folder.
struct Folder
{
    QString id;
    QString name;
    std::optional<QString> parentId;
    qint64 sortOrder = 0;
    qint64 createdAt = 0;

    static Folder fromJson(const nlohmann::ordered_json& json, const QString& path = {});
    nlohmann::ordered_json toJson() const;

    friend bool operator==(const Folder&, const Folder&) = default;
};

} // namespace vorlen
