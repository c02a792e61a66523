/*
 * Reads one segment's translation from a parsed document by way of readDocument.
 */
#include "vorlen_models/segment_translation.h"

#include "vorlen_models/internal/json_reader.h"

namespace vorlen {

namespace {

SegmentTranslation readSegmentTranslation(const JsonReader& reader)
{
    // Both results are dropped; the calls remain because they make segmentId and locale mandatory.
    reader.string("segmentId");
    reader.string("locale");
    return SegmentTranslation{reader.string("text")};
}

} // namespace

SegmentTranslation SegmentTranslation::fromJson(const nlohmann::ordered_json& json, const QString& path)
{
    return readDocument(json, path, readSegmentTranslation);
}

} // namespace vorlen
