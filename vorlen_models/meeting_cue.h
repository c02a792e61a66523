#pragma once

#include "vorlen_models/meeting_cue_kind.h"

#include <QByteArrayView>
#include <QString>
#include <nlohmann/json_fwd.hpp>
#include <optional>

namespace vorlen {

// A point in a meeting's timeline that the user marked. Its integers are read leniently: a
// fraction is truncated toward zero and a text is parsed; anything unreadable gives 0.
struct MeetingCue
{
    QString id;
    qint64 positionMs = 0;
    MeetingCueKind kind = MeetingCueKind::mark;
    std::optional<QString> text;
    std::optional<qint64> createdAt;

    static MeetingCue fromJson(const nlohmann::ordered_json& json, const QString& path = {});
    // The same reading from JSON text, with simdjson: the same rules and errors, and
    // JsonSyntaxError when the text is malformed or nests deeper than MaxJsonDepth.
    static MeetingCue fromJsonBytes(QByteArrayView json, const QString& path = {});
    nlohmann::ordered_json toJson() const;

    friend bool operator==(const MeetingCue&, const MeetingCue&) = default;
};

} // namespace vorlen
