/*
 * Flattens a meeting's content into one ordered list of blocks that carry meaning but no look.
 * exportOutline adds the title, the fact fields, the summary with its sections, and then the
 * transcript. Missing facts and empty sections are skipped, while a missing summary or transcript
 * gets a placeholder paragraph under its heading. The time and white-space helpers are shared with
 * other export code.
 */
#include "vorlen_client/export/export_outline.h"

#include "vorlen_client/export/export_headings.h"
#include "vorlen_client/export/meeting_export_content.h"

namespace vorlen {

namespace {

// An empty list adds nothing at all, so no subheading stands without bullets below it.
void addSection(QList<ExportBlock>& blocks, const QString& heading, const QStringList& items)
{
    if (items.isEmpty())
        return;
    blocks.append({ExportBlock::Kind::subheading, heading});
    for (const QString& item : items)
        blocks.append({ExportBlock::Kind::bullet, oneLine(item)});
}

// Two is the least width, not a limit: 5 gives "05", but 180 stays "180".
QString twoDigits(qint64 value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

} // namespace

QString exportStamp(qint64 ms)
{
    // Negative times count as zero and part seconds are dropped: 125999 ms is 125 s, giving
    // "02:05".
    const qint64 seconds = std::max<qint64>(ms, 0) / 1000;
    return twoDigits(seconds / 60) + QLatin1Char(':') + twoDigits(seconds % 60);
}

QString exportDuration(qint64 ms)
{
    const qint64 seconds = std::max<qint64>(ms, 0) / 1000;
    const qint64 hours = seconds / 3600;
    // Takes the minutes left over from whole hours. 3725000 ms is 3725 s: 1 hour, 62 % 60 = 2
    // minutes and 5 seconds, so "1:02:05"; 65000 ms gives "1:05".
    const qint64 minutes = (seconds / 60) % 60;
    if (hours > 0)
        return QString::number(hours) + QLatin1Char(':') + twoDigits(minutes) + QLatin1Char(':') +
               twoDigits(seconds % 60);
    return QString::number(minutes) + QLatin1Char(':') + twoDigits(seconds % 60);
}

QString oneLine(const QString& text)
{
    return text.simplified();
}

QList<ExportBlock> exportOutline(const MeetingExportContent& content, const ExportHeadings& headings)
{
    using Kind = ExportBlock::Kind;
    QList<ExportBlock> blocks;
    // The extra 32 is only a guess at the blocks around the transcript; the list grows if there
    // are more.
    blocks.reserve(content.segments.size() + 32);
    const QString title = oneLine(content.title);
    // The title must stay the first block and always be present, since meetingDocument reads it
    // from the front.
    blocks.append({Kind::title, title.isEmpty() ? headings.untitled : title});
    // The value comes before its label here, following the parameter order of ExportBlock's
    // constructor.
    if (content.start.isValid())
        blocks.append(
            {Kind::field, content.start.toString(QStringLiteral("yyyy-MM-dd HH:mm")), headings.date});
    blocks.append({Kind::field, exportDuration(content.durationMs), headings.duration});
    if (!content.language.isEmpty())
        blocks.append({Kind::field, content.language, headings.language});
    if (content.transcriptLocale)
        blocks.append({Kind::field, *content.transcriptLocale, headings.translatedInto});
    if (!content.participants.isEmpty())
        blocks.append(
            {Kind::field, oneLine(content.participants.join(QStringLiteral(", "))), headings.participants});

    blocks.append({Kind::heading, headings.summary});
    if (!content.hasSummary)
        blocks.append({Kind::paragraph, headings.noSummary});
    // The overview is passed on as it is, so line breaks inside it survive, unlike those in
    // bullets and transcript lines.
    if (!content.overview.isEmpty())
        blocks.append({Kind::paragraph, content.overview});
    addSection(blocks, headings.keyPoints, content.keyPoints);
    addSection(blocks, headings.decisions, content.decisions);
    addSection(blocks, headings.actionItems, content.actionItems);
    addSection(blocks, headings.followUps, content.followUps);

    blocks.append({Kind::heading, headings.transcript});
    if (content.segments.isEmpty())
        blocks.append({Kind::paragraph, headings.noTranscript});
    for (const ExportSegment& segment : content.segments)
        blocks.append(
            {Kind::line, oneLine(segment.text), exportStamp(segment.startMs), oneLine(segment.speaker)});
    return blocks;
}

} // namespace vorlen
