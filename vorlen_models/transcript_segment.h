#pragma once

#include <QByteArrayView>
#include <QString>
#include <nlohmann/json_fwd.hpp>
#include <optional>

namespace vorlen {

// One stretch of speech by one speaker; times are milliseconds from the start of the recording.
struct TranscriptSegment
{
    QString id;
    QString speakerId;
    QString speakerLabel;
    QString text;
    qint64 startMs = 0;
    qint64 endMs = 0;
    std::optional<double> confidence;
    // The segment's language when it differs from the transcript's; written only when not empty.
    std::optional<QString> language;

    static TranscriptSegment fromJson(const nlohmann::ordered_json& json, const QString& path = {});
    // The same reading from JSON text, with simdjson: the same rules and errors, and
    // JsonSyntaxError when the text is malformed or nests deeper than MaxJsonDepth.
    static TranscriptSegment fromJsonBytes(QByteArrayView json, const QString& path = {});
    nlohmann::ordered_json toJson() const;

    friend bool operator==(const TranscriptSegment&, const TranscriptSegment&) = default;
};

} // namespace vorlen
