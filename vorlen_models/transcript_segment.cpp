/*
 * Reads and writes one transcript segment, on its own or as an element of a larger record. The
 * same template of field rules serves parsed documents and streamed text. The overloads of
 * readTranscriptSegment and streamTranscriptSegment are the entry points that the transcript
 * records use for their segment lists.
 */
#include "vorlen_models/transcript_segment.h"

#include "vorlen_models/internal/json_reader.h"
#include "vorlen_models/internal/json_writer.h"
#include "vorlen_models/internal/record_readers.h"
#include "vorlen_models/internal/stream_reader.h"

namespace vorlen {

namespace {

// A field added here also needs its key in TranscriptSegmentKeys and a line in toJson.
template <typename Reader> TranscriptSegment readTranscriptSegmentWith(const Reader& reader)
{
    TranscriptSegment segment;
    segment.id = reader.string("id");
    segment.speakerId = reader.string("speakerId");
    segment.speakerLabel = reader.string("speakerLabel");
    segment.text = reader.string("text");
    segment.startMs = reader.integer("startMs");
    segment.endMs = reader.integer("endMs");
    segment.confidence = reader.optionalNumber("confidence");
    segment.language = reader.optionalString("language");
    return segment;
}

// Every key the rules read, for the streaming reader.
constexpr StreamKey TranscriptSegmentKeys[] = {
    {"id"}, {"speakerId"}, {"speakerLabel"}, {"text"}, {"startMs"}, {"endMs"}, {"confidence"}, {"language"},
};

} // namespace

TranscriptSegment readTranscriptSegment(const JsonReader& reader)
{
    return readTranscriptSegmentWith(reader);
}

TranscriptSegment readTranscriptSegment(const StreamReader& reader)
{
    return readTranscriptSegmentWith(reader);
}

// Also the template argument of captureRecords in the key tables of the records that hold
// segments, so a change here reaches those too.
TranscriptSegment streamTranscriptSegment(StreamValue& value, const JsonPath& path)
{
    return StreamReader::read(value, path, TranscriptSegmentKeys, readTranscriptSegmentWith<StreamReader>);
}

TranscriptSegment TranscriptSegment::fromJson(const nlohmann::ordered_json& json, const QString& path)
{
    return readDocument(json, path, readTranscriptSegment);
}

TranscriptSegment TranscriptSegment::fromJsonBytes(QByteArrayView json, const QString& path)
{
    return readJsonBytes(json, path, streamTranscriptSegment, &TranscriptSegment::fromJson);
}

nlohmann::ordered_json TranscriptSegment::toJson() const
{
    auto json = nlohmann::ordered_json::object();
    json["id"] = jsonText(id);
    json["speakerId"] = jsonText(speakerId);
    json["speakerLabel"] = jsonText(speakerLabel);
    json["text"] = jsonText(text);
    json["startMs"] = startMs;
    json["endMs"] = endMs;
    // An unset confidence leaves the key out, which keeps it distinct from a confidence of 0.
    setWhenSet(json, "confidence", confidence);
    // The optional is tested first because reading through an unset one is undefined behavior.
    if (language && !language->isEmpty())
        json["language"] = jsonText(*language);
    return json;
}

} // namespace vorlen
