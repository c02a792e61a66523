/*
 * Builds one fixed, finished meeting for the export tests from a title and a few segment lines.
 * The segments and the speaker list are derived from the lines; the dates, language and summary
 * are constants, so expected output can be written out literally.
 */
#include "export_bundles.h"

namespace vorlen::test {

MeetingBundle exportBundle(const QString& title, std::initializer_list<SegmentLine> segments)
{
    MeetingBundle bundle;
    bundle.meeting.id = QStringLiteral("m-1");
    bundle.meeting.displayName = title;
    bundle.meeting.title = title;
    bundle.meeting.start = 1741075500000; // 2025-03-04 09:05 in Stockholm
    // 3723 seconds are 1 h 2 min 3 s, so hours, minutes and seconds all differ in a formatted
    // duration.
    bundle.meeting.durationMs = 3723000;
    bundle.meeting.language = QStringLiteral("en");
    Transcript transcript;
    transcript.language = QStringLiteral("en");
    int index = 0;
    for (const SegmentLine& line : segments) {
        TranscriptSegment segment;
        // Counted up before use, so the ids run s1, s2, s3 in the order of the lines.
        segment.id = QStringLiteral("s%1").arg(++index);
        segment.speakerId = QString::fromLatin1(line.speakerId);
        segment.speakerLabel = QStringLiteral("Speaker ") + segment.speakerId;
        segment.startMs = line.startMs;
        segment.endMs = line.endMs;
        segment.text = line.text;
        transcript.segments.append(segment);
        // Keeps each speaker once, in order of first appearance: lines by 2, 1, 2 give the list 2,
        // 1.
        if (!transcript.speakers.contains(segment.speakerId))
            transcript.speakers.append(segment.speakerId);
    }
    bundle.transcript = transcript;
    MeetingSummary summary;
    summary.title = title;
    summary.overview = QStringLiteral("We agreed on the plan.");
    summary.keyPoints = {QStringLiteral("The plan is ready")};
    summary.decisions = {QStringLiteral("Ship on Friday")};
    summary.actionItems = {QStringLiteral("Ada writes the notes")};
    summary.followUps = {
        {QStringLiteral("Review"), QStringLiteral("Look at the numbers"), QStringLiteral("2025-03-11")}};
    bundle.summary = summary;
    return bundle;
}

} // namespace vorlen::test
