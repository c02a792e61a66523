/*
 * Reads a calendar event from a parsed JSON document or directly from JSON bytes, and writes it
 * back. Both ways in end at the same template, so the field rules exist once and only the reader
 * type differs.
 */
#include "vorlen_models/calendar_event_draft.h"

#include "vorlen_models/internal/json_reader.h"
#include "vorlen_models/internal/json_writer.h"
#include "vorlen_models/internal/record_readers.h"
#include "vorlen_models/internal/stream_reader.h"

namespace vorlen {

namespace {

// A new field has to be added here, in CalendarEventDraftKeys for the streaming reader, and in
// toJson(). The start and end are taken as plain strings; no date is parsed or compared.
template <typename Reader> CalendarEventDraft readCalendarEventDraftWith(const Reader& reader)
{
    CalendarEventDraft draft;
    draft.title = reader.string("title");
    draft.start = reader.string("start");
    draft.end = reader.string("end");
    draft.description = reader.optionalString("description");
    draft.attendees = reader.textList("attendees");
    return draft;
}

// Every key the rules read, for the streaming reader.
constexpr StreamKey CalendarEventDraftKeys[] = {
    {"title"}, {"start"}, {"end"}, {"description"}, {"attendees"},
};

} // namespace

CalendarEventDraft readCalendarEventDraft(const JsonReader& reader)
{
    return readCalendarEventDraftWith(reader);
}

CalendarEventDraft readCalendarEventDraft(const StreamReader& reader)
{
    return readCalendarEventDraftWith(reader);
}

// Passes the key table along with the rules, so the two have to agree on the key names.
CalendarEventDraft streamCalendarEventDraft(StreamValue& value, const JsonPath& path)
{
    return StreamReader::read(value, path, CalendarEventDraftKeys, readCalendarEventDraftWith<StreamReader>);
}

CalendarEventDraft CalendarEventDraft::fromJson(const nlohmann::ordered_json& json, const QString& path)
{
    return readDocument(json, path, readCalendarEventDraft);
}

CalendarEventDraft CalendarEventDraft::fromJsonBytes(QByteArrayView json, const QString& path)
{
    return readJsonBytes(json, path, streamCalendarEventDraft, &CalendarEventDraft::fromJson);
}

// Keys come out in the order they are set here, since ordered_json keeps insertion order.
nlohmann::ordered_json CalendarEventDraft::toJson() const
{
    auto json = nlohmann::ordered_json::object();
    json["title"] = jsonText(title);
    json["start"] = jsonText(start);
    json["end"] = jsonText(end);
    setWhenSet(json, "description", description);
    json["attendees"] = jsonTexts(attendees);
    return json;
}

} // namespace vorlen
