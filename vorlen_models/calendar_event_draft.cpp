#include "vorlen_models/calendar_event_draft.h"

#include "vorlen_models/internal/json_reader.h"
#include "vorlen_models/internal/json_writer.h"
#include "vorlen_models/internal/record_readers.h"

namespace vorlen {

CalendarEventDraft readCalendarEventDraft(const JsonReader& reader)
{
    CalendarEventDraft draft;
    draft.title = reader.string("title");
    draft.start = reader.string("start");
    draft.end = reader.string("end");
    draft.description = reader.optionalString("description");
    draft.attendees = reader.textList("attendees");
    return draft;
}

CalendarEventDraft CalendarEventDraft::fromJson(const nlohmann::ordered_json& json, const QString& path)
{
    return readDocument(json, path, readCalendarEventDraft);
}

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
