#include "vorlen_models/transcript.h"

#include "vorlen_models/internal/json_reader.h"
#include "vorlen_models/internal/json_writer.h"
#include "vorlen_models/internal/record_readers.h"

namespace vorlen {

Transcript readTranscript(const JsonReader& reader)
{
    Transcript transcript;
    transcript.segments = reader.objects("segments", Presence::required, readTranscriptSegment);
    transcript.speakers = reader.strings("speakers", Presence::required);
    transcript.language = reader.string("language");
    transcript.durationMs = reader.integer("durationMs");
    transcript.speakerNames = reader.stringPairs("speakerNames");
    return transcript;
}

Transcript Transcript::fromJson(const nlohmann::ordered_json& json, const QString& path)
{
    return readDocument(json, path, readTranscript);
}

nlohmann::ordered_json Transcript::toJson() const
{
    auto json = nlohmann::ordered_json::object();
    json["segments"] = jsonRecords(segments);
    json["speakers"] = jsonTexts(speakers);
    json["language"] = jsonText(language);
    json["durationMs"] = durationMs;
    if (!speakerNames.isEmpty())
        json["speakerNames"] = jsonTextPairs(speakerNames);
    return json;
}

} // namespace vorlen
