/*
 * Boils a meeting bundle down to the plain values that the export formats write.
 * meetingExportContent settles each choice between sources here: which transcript, which summary,
 * which title and which name for a speaker. Speaker names are worked out first, from the original
 * transcript, and then used for both the segments and the participants. Text is trimmed and blank
 * entries dropped along the way, so later code can test for emptiness alone. The bundle is only
 * read.
 */
#include "vorlen_client/export/meeting_export_content.h"

#include "vorlen_models/meeting_bundle.h"

#include <QHash>

namespace vorlen {

namespace {

// Builds the map in two passes: labels found on segments go in first, then the transcript's own
// name list overwrites them. An id labelled "Speaker 1" with the entries "Ana" and "Bo" ends up as
// "Ana".
QHash<QString, QString> speakerNames(const Transcript& transcript)
{
    QHash<QString, QString> names;
    for (const TranscriptSegment& segment : transcript.segments)
        if (!names.contains(segment.speakerId) && !segment.speakerLabel.trimmed().isEmpty())
            names.insert(segment.speakerId, segment.speakerLabel.trimmed());
    // Remembers which ids the name list has already settled. The names map cannot tell, because it
    // also holds the segment labels that this pass must overwrite.
    QHash<QString, bool> named;
    for (const auto& [id, name] : transcript.speakerNames) {
        if (named.contains(id) || name.trimmed().isEmpty())
            continue;
        named.insert(id, true);
        names.insert(id, name.trimmed());
    }
    return names;
}

// The later fallbacks matter for ids missing from the map, such as those of a translation whose
// original transcript is absent. The result is empty only if the id is empty too.
QString speakerOf(const TranscriptSegment& segment, const QHash<QString, QString>& names)
{
    const auto found = names.constFind(segment.speakerId);
    if (found != names.cend())
        return *found;
    if (!segment.speakerLabel.trimmed().isEmpty())
        return segment.speakerLabel.trimmed();
    return segment.speakerId;
}

// Joins the parts that are present: label "Send notes", description "to the team" and due date
// "Friday" give "Send notes: to the team (Friday)".
QString followUpLine(const FollowUpItem& item)
{
    QString line = item.label.trimmed();
    const QString description = item.description.trimmed();
    if (!description.isEmpty())
        line += line.isEmpty() ? description : QStringLiteral(": ") + description;
    if (item.dueDate && !item.dueDate->trimmed().isEmpty())
        line += QStringLiteral(" (") + item.dueDate->trimmed() + QLatin1Char(')');
    return line;
}

QStringList nonEmpty(const QStringList& items)
{
    QStringList kept;
    for (const QString& item : items)
        if (!item.trimmed().isEmpty())
            kept.append(item.trimmed());
    return kept;
}

} // namespace

QString exportTitle(const MeetingBundle& bundle)
{
    // The order is the priority; a candidate of only white space is passed over like an empty one.
    for (const QString& candidate : {bundle.meeting.displayName, bundle.meeting.title,
                                     bundle.summary ? bundle.summary->title : QString()}) {
        if (!candidate.trimmed().isEmpty())
            return candidate.trimmed();
    }
    return {};
}

MeetingExportContent meetingExportContent(const MeetingBundle& bundle, ExportTranscript which)
{
    MeetingExportContent content;
    const Meeting& meeting = bundle.meeting;
    content.id = meeting.id;
    content.title = exportTitle(bundle);
    // A start of zero or less leaves the date invalid, and exportOutline then writes no date
    // field.
    if (meeting.start > 0)
        content.start = QDateTime::fromMSecsSinceEpoch(meeting.start).toLocalTime();
    content.durationMs =
        meeting.durationMs > 0 ? meeting.durationMs : (bundle.transcript ? bundle.transcript->durationMs : 0);
    content.language = !meeting.language.isEmpty()
                           ? meeting.language
                           : (bundle.transcript ? bundle.transcript->language : QString());

    // True only if a translation was asked for and exists. It steers both the segments and the
    // summary below, so the two choices cannot drift apart.
    const bool translated = which == ExportTranscript::translated && bundle.translatedTranscript;
    const QHash<QString, QString> names =
        bundle.transcript ? speakerNames(*bundle.transcript) : QHash<QString, QString>{};
    // Points into the bundle to avoid copying a long transcript; it stays valid because the bundle
    // outlives this call.
    const QList<TranscriptSegment>* segments = nullptr;
    if (translated) {
        segments = &bundle.translatedTranscript->segments;
        content.transcriptLocale = bundle.translatedTranscript->locale;
    } else if (bundle.transcript) {
        segments = &bundle.transcript->segments;
    }
    if (segments) {
        content.segments.reserve(segments->size());
        for (const TranscriptSegment& segment : *segments)
            content.segments.append(
                {segment.startMs, segment.endMs, speakerOf(segment, names), segment.text});
    }

    // Participants are who speaks, under their current names; a meeting without a transcript
    // falls back to the people the summary lists.
    if (bundle.transcript) {
        // Reads the original transcript even for a translated export. Names are listed in order of
        // first speaking, and two ids that share a name appear once.
        for (const TranscriptSegment& segment : bundle.transcript->segments) {
            const QString name = speakerOf(segment, names);
            if (!name.isEmpty() && !content.participants.contains(name))
                content.participants.append(name);
        }
    }
    // Also applies when a transcript exists but yields no speaker name.
    if (content.participants.isEmpty() && bundle.summary)
        content.participants = nonEmpty(bundle.summary->participants);

    const MeetingSummary* summary = bundle.summary ? &*bundle.summary : nullptr;
    // A translated summary is used only if its locale matches the translated transcript's;
    // otherwise the original summary stays, so the export does not mix two target languages.
    if (translated && bundle.translatedSummary &&
        bundle.translatedSummary->locale == bundle.translatedTranscript->locale)
        summary = &bundle.translatedSummary->summary;
    if (summary) {
        content.overview = summary->overview.trimmed();
        content.keyPoints = nonEmpty(summary->keyPoints);
        content.decisions = nonEmpty(summary->decisions);
        content.actionItems = nonEmpty(summary->actionItems);
        for (const FollowUpItem& item : summary->followUps) {
            const QString line = followUpLine(item);
            if (!line.isEmpty())
                content.followUps.append(line);
        }
        // Judged by what survived trimming, so a summary holding nothing but blanks counts as none
        // and the outline writes its placeholder.
        content.hasSummary = !content.overview.isEmpty() || !content.keyPoints.isEmpty() ||
                             !content.decisions.isEmpty() || !content.actionItems.isEmpty() ||
                             !content.followUps.isEmpty();
    }
    return content;
}

} // namespace vorlen
