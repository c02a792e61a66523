#pragma once

#include "vorlen_models/transcript_segment.h"

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <nlohmann/json_fwd.hpp>

namespace vorlen {

// A transcript translated into `locale`; its segments keep the ids of the original ones.
struct TranslatedTranscript
{
    QString locale;
    QList<TranscriptSegment> segments;
    QString sourceLanguage;

    static TranslatedTranscript fromJson(const nlohmann::ordered_json& json, const QString& path = {});
    // The same reading from JSON text, with simdjson: the same rules and errors, and
    // JsonSyntaxError when the text is malformed or nests deeper than MaxJsonDepth.
    static TranslatedTranscript fromJsonBytes(QByteArrayView json, const QString& path = {});
    nlohmann::ordered_json toJson() const;

    friend bool operator==(const TranslatedTranscript&, const TranslatedTranscript&) = default;
};

} // namespace vorlen
