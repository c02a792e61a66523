/*
 * Reads and writes a translated transcript: a locale, a source language and a list of segments. It
 * uses the same segment functions as the plain transcript, so a change to the segment format
 * affects both. One template of field rules serves the parsed and the streamed path, and the key
 * table prepares the streamed one.
 */
#include "vorlen_models/translated_transcript.h"

#include "vorlen_models/internal/json_reader.h"
#include "vorlen_models/internal/json_writer.h"
#include "vorlen_models/internal/record_readers.h"
#include "vorlen_models/internal/stream_reader.h"

namespace vorlen {

namespace {

// Keep this in step with TranslatedTranscriptKeys: a key read here but missing there is unknown to
// the streaming reader.
template <typename Reader> TranslatedTranscript readTranslatedTranscriptWith(const Reader& reader)
{
    TranslatedTranscript translated;
    translated.locale = reader.string("locale");
    // The list itself must be present, and each element is read by the segment's own rules.
    translated.segments = reader.objects("segments", Presence::required, readTranscriptSegment);
    translated.sourceLanguage = reader.string("sourceLanguage");
    return translated;
}

// Every key the rules read, for the streaming reader.
constexpr StreamKey TranslatedTranscriptKeys[] = {
    {"locale"},
    {"segments", captureRecords<streamTranscriptSegment>, JsonScalar::Kind::array},
    {"sourceLanguage"},
};

} // namespace

TranslatedTranscript readTranslatedTranscript(const JsonReader& reader)
{
    return readTranslatedTranscriptWith(reader);
}

TranslatedTranscript readTranslatedTranscript(const StreamReader& reader)
{
    return readTranslatedTranscriptWith(reader);
}

TranslatedTranscript streamTranslatedTranscript(StreamValue& value, const JsonPath& path)
{
    return StreamReader::read(value, path, TranslatedTranscriptKeys,
                              readTranslatedTranscriptWith<StreamReader>);
}

TranslatedTranscript TranslatedTranscript::fromJson(const nlohmann::ordered_json& json, const QString& path)
{
    // Of the two overloads of readTranslatedTranscript, the one taking a JsonReader is used here.
    return readDocument(json, path, readTranslatedTranscript);
}

TranslatedTranscript TranslatedTranscript::fromJsonBytes(QByteArrayView json, const QString& path)
{
    return readJsonBytes(json, path, streamTranslatedTranscript, &TranslatedTranscript::fromJson);
}

nlohmann::ordered_json TranslatedTranscript::toJson() const
{
    auto json = nlohmann::ordered_json::object();
    json["locale"] = jsonText(locale);
    json["segments"] = jsonRecords(segments);
    json["sourceLanguage"] = jsonText(sourceLanguage);
    return json;
}

} // namespace vorlen
