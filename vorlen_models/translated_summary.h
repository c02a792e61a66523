#pragma once

#include "vorlen_models/meeting_summary.h"

#include <QByteArrayView>
#include <QString>
#include <nlohmann/json_fwd.hpp>

namespace vorlen {

// A meeting summary translated into `locale`.
struct TranslatedSummary
{
    QString locale;
    MeetingSummary summary;
    QString sourceLanguage;

    static TranslatedSummary fromJson(const nlohmann::ordered_json& json, const QString& path = {});
    // The same reading from JSON text, with simdjson: the same rules and errors, and
    // JsonSyntaxError when the text is malformed or nests deeper than MaxJsonDepth.
    static TranslatedSummary fromJsonBytes(QByteArrayView json, const QString& path = {});
    nlohmann::ordered_json toJson() const;

    friend bool operator==(const TranslatedSummary&, const TranslatedSummary&) = default;
};

} // namespace vorlen
