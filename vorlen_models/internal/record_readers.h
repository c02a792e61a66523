#pragma once

// Readers of the records that appear nested inside other records. Each takes a reader positioned
// on the record's own object, so nested values report their full key path on failure.

namespace vorlen {

class JsonReader;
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

} // namespace vorlen
