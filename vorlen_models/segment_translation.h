#pragma once

#include <QString>
#include <nlohmann/json_fwd.hpp>

namespace vorlen {

// The translation of a single transcript segment. The answer must name the segment and locale,
// but only the translated text is kept.
struct SegmentTranslation
{
    QString text;

    static SegmentTranslation fromJson(const nlohmann::ordered_json& json, const QString& path = {});

    friend bool operator==(const SegmentTranslation&, const SegmentTranslation&) = default;
};

} // namespace vorlen
