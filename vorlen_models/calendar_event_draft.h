#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <nlohmann/json_fwd.hpp>
#include <optional>

namespace vorlen {

// A calendar event the server proposes in a summary. `start` and `end` are dates ("2025-03-04",
// the end exclusive) or ISO 8601 date-times, kept as the server wrote them.
struct CalendarEventDraft
{
    QString title;
    QString start;
    QString end;
    std::optional<QString> description;
    QStringList attendees;

    static CalendarEventDraft fromJson(const nlohmann::ordered_json& json, const QString& path = {});
    // The same reading from JSON text, with simdjson: the same rules and errors, and
    // JsonSyntaxError when the text is malformed or nests deeper than MaxJsonDepth.
    static CalendarEventDraft fromJsonBytes(QByteArrayView json, const QString& path = {});
    nlohmann::ordered_json toJson() const;

    friend bool operator==(const CalendarEventDraft&, const CalendarEventDraft&) = default;
};

} // namespace vorlen
