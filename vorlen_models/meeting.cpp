/*
 * Reads meetings from a parsed JSON tree or straight from JSON text, and writes them back. The
 * field rules sit in one template that runs over either kind of reader, which keeps the two ways
 * of reading from drifting apart. On the text path the stream reader is given a table of keys
 * together with the template, so a key added to the rules has to be added to the table too.
 * Writing mirrors the same key names, but writes the results of the fallbacks, not the keys as
 * they first arrived.
 */
#include "vorlen_models/meeting.h"

#include "vorlen_models/internal/json_reader.h"
#include "vorlen_models/internal/json_writer.h"
#include "vorlen_models/internal/record_readers.h"
#include "vorlen_models/internal/stream_reader.h"

namespace vorlen {

namespace {

// The single place for the field rules: defaults for absent keys are chosen here, not in the
// readers.
template <typename Reader> Meeting readMeetingWith(const Reader& reader)
{
    Meeting meeting;
    meeting.id = reader.string("id");
    // Both keys of each fallback pair are type-checked, whichever one is used.
    const auto displayName = reader.optionalString("displayName");
    // Not const, because its text is moved into the record further down.
    auto title = reader.optionalString("title");
    // Copies the title, since it is still needed for the title field. With only a title "Standup",
    // both fields become "Standup"; with neither key they become "Untitled" and "Untitled
    // meeting". A displayName alone does not fill the title.
    meeting.displayName = displayName ? *displayName : title ? *title : QStringLiteral("Untitled");
    meeting.folderId = reader.optionalString("folderId");
    meeting.title = title ? std::move(*title) : QStringLiteral("Untitled meeting");
    meeting.start = reader.integer("start");
    meeting.durationMs = reader.optionalInteger("durationMs").value_or(0);
    auto detectedLanguage = reader.optionalString("detectedLanguage");
    auto language = reader.optionalString("language");
    // The detected language wins over the plain one: "de" and "en" give "de", and "en" alone gives
    // "en".
    meeting.language = detectedLanguage ? std::move(*detectedLanguage)
                       : language       ? std::move(*language)
                                        : QStringLiteral("auto");
    const auto status = reader.optionalString("status");
    // An absent status counts as ready, but a text that is present and unknown becomes error in
    // meetingStatusFromString.
    meeting.status = status ? meetingStatusFromString(*status) : MeetingStatus::ready;
    meeting.categoryTopics = reader.strings("categoryTopics", Presence::optional);
    meeting.errorMessage = reader.optionalString("errorMessage");
    meeting.driveFileId = reader.optionalString("driveFileId");
    meeting.driveWebViewLink = reader.optionalString("driveWebViewLink");
    meeting.sheetWebViewLink = reader.optionalString("sheetWebViewLink");
    meeting.calendarEventIds = reader.strings("calendarEventIds", Presence::optional);
    meeting.createdAt = reader.integer("createdAt");
    meeting.updatedAt = reader.integer("updatedAt");
    meeting.deletedAt = reader.optionalInteger("deletedAt");
    meeting.ownerUserId = reader.optionalString("ownerUserId");
    meeting.ownerName = reader.optionalString("ownerName");
    return meeting;
}

// Every key the rules read, for the streaming reader.
constexpr StreamKey MeetingKeys[] = {
    {"id"},
    {"displayName"},
    {"folderId"},
    {"title"},
    {"start"},
    {"durationMs"},
    {"detectedLanguage"},
    {"language"},
    {"status"},
    {"categoryTopics"},
    {"errorMessage"},
    {"driveFileId"},
    {"driveWebViewLink"},
    {"sheetWebViewLink"},
    {"calendarEventIds"},
    {"createdAt"},
    {"updatedAt"},
    {"deletedAt"},
    {"ownerUserId"},
    {"ownerName"},
};

} // namespace

Meeting readMeeting(const JsonReader& reader)
{
    return readMeetingWith(reader);
}

Meeting readMeeting(const StreamReader& reader)
{
    return readMeetingWith(reader);
}

// Pairs the key table with the rules; the bundle reader uses this same function for its nested
// meeting.
Meeting streamMeeting(StreamValue& value, const JsonPath& path)
{
    return StreamReader::read(value, path, MeetingKeys, readMeetingWith<StreamReader>);
}

Meeting Meeting::fromJson(const nlohmann::ordered_json& json, const QString& path)
{
    return readDocument(json, path, readMeeting);
}

Meeting Meeting::fromJsonBytes(QByteArrayView json, const QString& path)
{
    return readJsonBytes(json, path, streamMeeting, &Meeting::fromJson);
}

QList<Meeting> Meeting::listFromJsonBytes(QByteArrayView json)
{
    return readJsonArrayBytes(json, streamMeeting);
}

// An ordered object keeps its keys in the order of insertion, so the order of these statements is
// the order of the output.
nlohmann::ordered_json Meeting::toJson() const
{
    auto json = nlohmann::ordered_json::object();
    json["id"] = jsonText(id);
    json["displayName"] = jsonText(displayName);
    // Written unconditionally, unlike the optional fields below that go through setWhenSet.
    json["folderId"] = jsonNullableText(folderId);
    json["title"] = jsonText(title);
    json["start"] = start;
    json["durationMs"] = durationMs;
    // Both keys must carry the same value: the reader prefers this one, so a different text under
    // "language" would be lost on reading back.
    json["detectedLanguage"] = jsonText(language);
    json["language"] = jsonText(language);
    json["status"] = jsonText(meetingStatusName(status));
    json["categoryTopics"] = jsonTexts(categoryTopics);
    setWhenSet(json, "errorMessage", errorMessage);
    setWhenSet(json, "driveFileId", driveFileId);
    setWhenSet(json, "driveWebViewLink", driveWebViewLink);
    setWhenSet(json, "sheetWebViewLink", sheetWebViewLink);
    json["calendarEventIds"] = jsonTexts(calendarEventIds);
    json["createdAt"] = createdAt;
    json["updatedAt"] = updatedAt;
    setWhenSet(json, "deletedAt", deletedAt);
    setWhenSet(json, "ownerUserId", ownerUserId);
    setWhenSet(json, "ownerName", ownerName);
    return json;
}

} // namespace vorlen
