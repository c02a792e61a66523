/*
 * Reads and writes a summary together with its target locale and source language. The field rules
 * are written once as a template and used for parsed documents and for streamed text. The nested
 * summary is handed to the meeting summary's own functions in each direction, so its format is not
 * decided here.
 */
#include "vorlen_models/translated_summary.h"

#include "vorlen_models/internal/json_reader.h"
#include "vorlen_models/internal/json_writer.h"
#include "vorlen_models/internal/record_readers.h"
#include "vorlen_models/internal/stream_reader.h"

namespace vorlen {

namespace {

// Each key asked for here must be listed in TranslatedSummaryKeys for the streaming path.
template <typename Reader> TranslatedSummary readTranslatedSummaryWith(const Reader& reader)
{
    TranslatedSummary translated;
    translated.locale = reader.string("locale");
    // The overload of readMeetingSummary that fits Reader is chosen here; the streaming table
    // names streamMeetingSummary for the same key, so both must follow the same rules.
    translated.summary = reader.object("summary", readMeetingSummary);
    translated.sourceLanguage = reader.string("sourceLanguage");
    return translated;
}

// Every key the rules read, for the streaming reader.
constexpr StreamKey TranslatedSummaryKeys[] = {
    {"locale"},
    {"summary", captureRecord<streamMeetingSummary>, JsonScalar::Kind::object},
    {"sourceLanguage"},
};

} // namespace

TranslatedSummary readTranslatedSummary(const JsonReader& reader)
{
    return readTranslatedSummaryWith(reader);
}

TranslatedSummary readTranslatedSummary(const StreamReader& reader)
{
    return readTranslatedSummaryWith(reader);
}

TranslatedSummary streamTranslatedSummary(StreamValue& value, const JsonPath& path)
{
    return StreamReader::read(value, path, TranslatedSummaryKeys, readTranslatedSummaryWith<StreamReader>);
}

TranslatedSummary TranslatedSummary::fromJson(const nlohmann::ordered_json& json, const QString& path)
{
    return readDocument(json, path, readTranslatedSummary);
}

TranslatedSummary TranslatedSummary::fromJsonBytes(QByteArrayView json, const QString& path)
{
    return readJsonBytes(json, path, streamTranslatedSummary, &TranslatedSummary::fromJson);
}

nlohmann::ordered_json TranslatedSummary::toJson() const
{
    auto json = nlohmann::ordered_json::object();
    json["locale"] = jsonText(locale);
    // The summary builds its own JSON object, which is nested whole under this key.
    json["summary"] = summary.toJson();
    json["sourceLanguage"] = jsonText(sourceLanguage);
    return json;
}

} // namespace vorlen
