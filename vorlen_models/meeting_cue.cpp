#include "vorlen_models/meeting_cue.h"

#include "vorlen_models/internal/json_reader.h"
#include "vorlen_models/internal/json_writer.h"
#include "vorlen_models/internal/record_readers.h"

namespace vorlen {

MeetingCue readMeetingCue(const JsonReader& reader)
{
    MeetingCue cue;
    cue.id = reader.string("id");
    cue.positionMs = reader.lenientInteger("positionMs");
    cue.kind = meetingCueKindFromString(reader.optionalString("kind"));
    cue.text = reader.optionalString("text");
    cue.createdAt = reader.optionalLenientInteger("createdAt");
    return cue;
}

MeetingCue MeetingCue::fromJson(const nlohmann::ordered_json& json, const QString& path)
{
    return readDocument(json, path, readMeetingCue);
}

nlohmann::ordered_json MeetingCue::toJson() const
{
    auto json = nlohmann::ordered_json::object();
    json["id"] = jsonText(id);
    json["positionMs"] = positionMs;
    json["kind"] = jsonText(meetingCueKindName(kind));
    setWhenSet(json, "text", text);
    setWhenSet(json, "createdAt", createdAt);
    return json;
}

} // namespace vorlen
