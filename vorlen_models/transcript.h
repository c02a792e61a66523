#pragma once

#include "vorlen_models/transcript_segment.h"

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>
#include <nlohmann/json_fwd.hpp>
#include <utility>

namespace vorlen {

// A meeting's transcript with its speakers.
struct Transcript
{
    QList<TranscriptSegment> segments;
    // Speaker ids in the server's order.
    QStringList speakers;
    QString language;
    qint64 durationMs = 0;
    // Speaker id -> display name, in the order the server sent them (written back in that order).
    QList<std::pair<QString, QString>> speakerNames;

    static Transcript fromJson(const nlohmann::ordered_json& json, const QString& path = {});
    // The same reading from JSON text, with simdjson: the same rules and errors, and
    // JsonSyntaxError when the text is malformed or nests deeper than MaxJsonDepth.
    static Transcript fromJsonBytes(QByteArrayView json, const QString& path = {});
    nlohmann::ordered_json toJson() const;

    friend bool operator==(const Transcript&, const Transcript&) = default;
};

} // namespace vorlen
