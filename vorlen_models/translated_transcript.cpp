#include "vorlen_models/translated_transcript.h"

#include "vorlen_models/internal/json_reader.h"
#include "vorlen_models/internal/json_writer.h"
#include "vorlen_models/internal/record_readers.h"

namespace vorlen {

TranslatedTranscript readTranslatedTranscript(const JsonReader& reader)
{
    TranslatedTranscript translated;
    translated.locale = reader.string("locale");
    translated.segments = reader.objects("segments", Presence::required, readTranscriptSegment);
    translated.sourceLanguage = reader.string("sourceLanguage");
    return translated;
}

TranslatedTranscript TranslatedTranscript::fromJson(const nlohmann::ordered_json& json, const QString& path)
{
    return readDocument(json, path, readTranslatedTranscript);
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
