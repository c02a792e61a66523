/*
 * Reads and writes the summary of a meeting, as a document of its own or as part of a bundle. One
 * template holds the rules for both a parsed tree and a stream; the key table tells the stream
 * which keys to expect and how to capture the two lists of records. Plain text lists go through
 * the lenient textList, while the record lists use the readers of their item types.
 */
#include "vorlen_models/meeting_summary.h"

#include "vorlen_models/internal/json_reader.h"
#include "vorlen_models/internal/json_writer.h"
#include "vorlen_models/internal/record_readers.h"
#include "vorlen_models/internal/stream_reader.h"

namespace vorlen {

namespace {

template <typename Reader> MeetingSummary readMeetingSummaryWith(const Reader& reader)
{
    MeetingSummary summary;
    // Only an absent title gets the placeholder; an empty one stays empty. After toJson the
    // placeholder is an ordinary title and can no longer be told from a received one.
    summary.title = reader.optionalString("title").value_or(QStringLiteral("Untitled meeting"));
    summary.overview = reader.optionalString("overview").value_or(QString());
    summary.keyPoints = reader.textList("keyPoints");
    // Since odd elements are turned into text and not dropped, the positions hold: ["a", null,
    // "b"] keeps "b" at index 2, which matters because the index identifies the action item.
    summary.actionItems = reader.textList("actionItems");
    summary.decisions = reader.textList("decisions");
    summary.topics = reader.textList("topics");
    summary.participants = reader.textList("participants");
    summary.followUps = reader.objects("followUps", Presence::optional, readFollowUpItem);
    summary.calendarEvents = reader.objects("calendarEvents", Presence::optional, readCalendarEventDraft);
    return summary;
}

// Every key the rules read, for the streaming reader.
constexpr StreamKey MeetingSummaryKeys[] = {
    {"title"},
    {"overview"},
    {"keyPoints"},
    {"actionItems"},
    {"decisions"},
    {"topics"},
    {"participants"},
    {"followUps", captureRecords<streamFollowUpItem>, JsonScalar::Kind::array},
    {"calendarEvents", captureRecords<streamCalendarEventDraft>, JsonScalar::Kind::array},
};

} // namespace

MeetingSummary readMeetingSummary(const JsonReader& reader)
{
    return readMeetingSummaryWith(reader);
}

MeetingSummary readMeetingSummary(const StreamReader& reader)
{
    return readMeetingSummaryWith(reader);
}

// The stream counterpart of readMeetingSummary, which the bundle's key table uses to capture a
// nested summary.
MeetingSummary streamMeetingSummary(StreamValue& value, const JsonPath& path)
{
    return StreamReader::read(value, path, MeetingSummaryKeys, readMeetingSummaryWith<StreamReader>);
}

MeetingSummary MeetingSummary::fromJson(const nlohmann::ordered_json& json, const QString& path)
{
    return readDocument(json, path, readMeetingSummary);
}

MeetingSummary MeetingSummary::fromJsonBytes(QByteArrayView json, const QString& path)
{
    return readJsonBytes(json, path, streamMeetingSummary, &MeetingSummary::fromJson);
}

// Every field is written, including empty texts and lists, so the output has the same nine keys
// for any summary.
nlohmann::ordered_json MeetingSummary::toJson() const
{
    auto json = nlohmann::ordered_json::object();
    json["title"] = jsonText(title);
    json["overview"] = jsonText(overview);
    json["keyPoints"] = jsonTexts(keyPoints);
    json["actionItems"] = jsonTexts(actionItems);
    json["decisions"] = jsonTexts(decisions);
    json["topics"] = jsonTexts(topics);
    json["participants"] = jsonTexts(participants);
    json["followUps"] = jsonRecords(followUps);
    json["calendarEvents"] = jsonRecords(calendarEvents);
    return json;
}

} // namespace vorlen
