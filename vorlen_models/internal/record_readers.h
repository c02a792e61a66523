#pragma once

// Readers of the records that appear nested inside other records. Each takes a reader positioned
// on the record's own object, so nested values report their full key path on failure.

namespace vorlen {

class JsonPath;
class JsonReader;
class StreamReader;
class StreamValue;
struct CalendarEventDraft;
struct ChatMessage;
struct FollowUpItem;
struct Meeting;
struct MeetingCue;
struct MeetingSummary;
struct Transcript;
struct TranscriptSegment;
struct TranslatedSummary;
struct TranslatedTranscript;
struct User;

CalendarEventDraft readCalendarEventDraft(const JsonReader& reader);
ChatMessage readChatMessage(const JsonReader& reader);
FollowUpItem readFollowUpItem(const JsonReader& reader);
Meeting readMeeting(const JsonReader& reader);
MeetingCue readMeetingCue(const JsonReader& reader);
MeetingSummary readMeetingSummary(const JsonReader& reader);
Transcript readTranscript(const JsonReader& reader);
TranscriptSegment readTranscriptSegment(const JsonReader& reader);
TranslatedSummary readTranslatedSummary(const JsonReader& reader);
TranslatedTranscript readTranslatedTranscript(const JsonReader& reader);
User readUser(const JsonReader& reader);

// The same records under the streaming reader (stream_reader.h): the rules over captured
// members, and the whole read of one object value.
CalendarEventDraft readCalendarEventDraft(const StreamReader& reader);
ChatMessage readChatMessage(const StreamReader& reader);
FollowUpItem readFollowUpItem(const StreamReader& reader);
Meeting readMeeting(const StreamReader& reader);
MeetingCue readMeetingCue(const StreamReader& reader);
MeetingSummary readMeetingSummary(const StreamReader& reader);
Transcript readTranscript(const StreamReader& reader);
TranscriptSegment readTranscriptSegment(const StreamReader& reader);
TranslatedSummary readTranslatedSummary(const StreamReader& reader);
TranslatedTranscript readTranslatedTranscript(const StreamReader& reader);

CalendarEventDraft streamCalendarEventDraft(StreamValue& value, const JsonPath& path);
ChatMessage streamChatMessage(StreamValue& value, const JsonPath& path);
FollowUpItem streamFollowUpItem(StreamValue& value, const JsonPath& path);
Meeting streamMeeting(StreamValue& value, const JsonPath& path);
MeetingCue streamMeetingCue(StreamValue& value, const JsonPath& path);
MeetingSummary streamMeetingSummary(StreamValue& value, const JsonPath& path);
Transcript streamTranscript(StreamValue& value, const JsonPath& path);
TranscriptSegment streamTranscriptSegment(StreamValue& value, const JsonPath& path);
TranslatedSummary streamTranslatedSummary(StreamValue& value, const JsonPath& path);
TranslatedTranscript streamTranslatedTranscript(StreamValue& value, const JsonPath& path);

} // namespace vorlen
