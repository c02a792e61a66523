#include "vorlen_models/translated_summary.h"

#include "vorlen_models/internal/json_reader.h"
#include "vorlen_models/internal/json_writer.h"
#include "vorlen_models/internal/record_readers.h"

namespace vorlen {

TranslatedSummary readTranslatedSummary(const JsonReader& reader)
{
    TranslatedSummary translated;
    translated.locale = reader.string("locale");
    translated.summary = reader.object("summary", readMeetingSummary);
    translated.sourceLanguage = reader.string("sourceLanguage");
    return translated;
}

TranslatedSummary TranslatedSummary::fromJson(const nlohmann::ordered_json& json, const QString& path)
{
    return readDocument(json, path, readTranslatedSummary);
}

nlohmann::ordered_json TranslatedSummary::toJson() const
{
    auto json = nlohmann::ordered_json::object();
    json["locale"] = jsonText(locale);
    json["summary"] = summary.toJson();
    json["sourceLanguage"] = jsonText(sourceLanguage);
    return json;
}

} // namespace vorlen
