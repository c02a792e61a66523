#pragma once

#include <QByteArrayView>
#include <QString>
#include <nlohmann/json_fwd.hpp>
#include <optional>

namespace vorlen {

// A follow-up the summary proposes; `dueDate` is a date as the server writes it.
struct FollowUpItem
{
    QString label;
    QString description;
    std::optional<QString> dueDate;

    static FollowUpItem fromJson(const nlohmann::ordered_json& json, const QString& path = {});
    // The same reading from JSON text, with simdjson: the same rules and errors, and
    // JsonSyntaxError when the text is malformed or nests deeper than MaxJsonDepth.
    static FollowUpItem fromJsonBytes(QByteArrayView json, const QString& path = {});
    nlohmann::ordered_json toJson() const;

    friend bool operator==(const FollowUpItem&, const FollowUpItem&) = default;
};

} // namespace vorlen
