/*
 * Reads a transcript either from a parsed document or straight from JSON text, and writes it back.
 * One template holds the field rules and runs against both kinds of reader, so the two paths
 * cannot drift apart. The key table tells the streaming reader which keys those rules will ask
 * for.
 */
#include "vorlen_models/transcript.h"

#include "vorlen_models/internal/json_reader.h"
#include "vorlen_models/internal/json_writer.h"
#include "vorlen_models/internal/record_readers.h"
#include "vorlen_models/internal/stream_reader.h"

namespace vorlen {

namespace {

// A key read here must also stand in TranscriptKeys, or the streaming path will not have it.
template <typename Reader> Transcript readTranscriptWith(const Reader& reader)
{
    Transcript transcript;
    // readTranscriptSegment is overloaded; the type of Reader selects the matching version.
    transcript.segments = reader.objects("segments", Presence::required, readTranscriptSegment);
    transcript.speakers = reader.strings("speakers", Presence::required);
    transcript.language = reader.string("language");
    transcript.durationMs = reader.integer("durationMs");
    transcript.speakerNames = reader.stringPairs("speakerNames");
    return transcript;
}

// Every key the rules read, for the streaming reader.
constexpr StreamKey TranscriptKeys[] = {
    {"segments", captureRecords<streamTranscriptSegment>, JsonScalar::Kind::array},
    {"speakers"},
    {"language"},
    {"durationMs"},
    {"speakerNames"},
};

} // namespace

Transcript readTranscript(const JsonReader& reader)
{
    return readTranscriptWith(reader);
}

Transcript readTranscript(const StreamReader& reader)
{
    return readTranscriptWith(reader);
}

Transcript streamTranscript(StreamValue& value, const JsonPath& path)
{
    return StreamReader::read(value, path, TranscriptKeys, readTranscriptWith<StreamReader>);
}

Transcript Transcript::fromJson(const nlohmann::ordered_json& json, const QString& path)
{
    return readDocument(json, path, readTranscript);
}

Transcript Transcript::fromJsonBytes(QByteArrayView json, const QString& path)
{
    // Gets both the streaming function and the parsed-document reading, so the two must keep
    // giving the same result.
    return readJsonBytes(json, path, streamTranscript, &Transcript::fromJson);
}

nlohmann::ordered_json Transcript::toJson() const
{
    auto json = nlohmann::ordered_json::object();
    json["segments"] = jsonRecords(segments);
    json["speakers"] = jsonTexts(speakers);
    json["language"] = jsonText(language);
    json["durationMs"] = durationMs;
    // With no names the key is left out altogether.
    if (!speakerNames.isEmpty())
        json["speakerNames"] = jsonTextPairs(speakerNames);
    return json;
}

} // namespace vorlen
