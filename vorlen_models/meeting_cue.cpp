/*
 * Reads and writes the marks a user set in a meeting. The same template serves a parsed tree and a
 * stream, and the stream also needs the key table to name what the template reads. Reading is
 * forgiving about numbers and about the kind, so writing a cue back can give a tidier document
 * than the one it came from.
 */
#include "vorlen_models/meeting_cue.h"

#include "vorlen_models/internal/json_reader.h"
#include "vorlen_models/internal/json_writer.h"
#include "vorlen_models/internal/record_readers.h"
#include "vorlen_models/internal/stream_reader.h"

namespace vorlen {

namespace {

template <typename Reader> MeetingCue readMeetingCueWith(const Reader& reader)
{
    MeetingCue cue;
    cue.id = reader.string("id");
    // Lenient on purpose of the record: 1500.9 becomes 1500, and unreadable text becomes 0 instead
    // of an error.
    cue.positionMs = reader.lenientInteger("positionMs");
    // An unknown kind such as "star" becomes mark, and toJson then writes "mark"; the received
    // text is not kept.
    cue.kind = meetingCueKindFromString(reader.optionalString("kind"));
    cue.text = reader.optionalString("text");
    // Stays optional, so an absent time remains distinct from a time of 0.
    cue.createdAt = reader.optionalLenientInteger("createdAt");
    return cue;
}

// Every key the rules read, for the streaming reader.
constexpr StreamKey MeetingCueKeys[] = {
    {"id"}, {"positionMs"}, {"kind"}, {"text"}, {"createdAt"},
};

} // namespace

MeetingCue readMeetingCue(const JsonReader& reader)
{
    return readMeetingCueWith(reader);
}

MeetingCue readMeetingCue(const StreamReader& reader)
{
    return readMeetingCueWith(reader);
}

MeetingCue streamMeetingCue(StreamValue& value, const JsonPath& path)
{
    return StreamReader::read(value, path, MeetingCueKeys, readMeetingCueWith<StreamReader>);
}

MeetingCue MeetingCue::fromJson(const nlohmann::ordered_json& json, const QString& path)
{
    return readDocument(json, path, readMeetingCue);
}

MeetingCue MeetingCue::fromJsonBytes(QByteArrayView json, const QString& path)
{
    return readJsonBytes(json, path, streamMeetingCue, &MeetingCue::fromJson);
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
