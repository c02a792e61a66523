/*
 * Writes transcript segments as SRT or WebVTT subtitles. Both writers first call subtitleCues,
 * which drops blank segments, sorts the rest, merges those that start together and repairs the end
 * times. The writers then differ only in their framing: the file header, cue numbers, the decimal
 * mark in times, how a speaker is shown and how text is made harmless to the syntax. Because each
 * text is reduced to one line beforehand, no blank line can end a cue early.
 */
#include "vorlen_client/export/subtitle_writers.h"

#include "vorlen_client/export/export_outline.h"
#include "vorlen_client/export/meeting_export_content.h"

#include <algorithm>
#include <numeric>

namespace vorlen {

namespace {

// Given to a cue whose end is not after its start; the next cue may still cut it shorter.
constexpr qint64 kShortestCueMs = 1000;

// Hours have at least two digits and milliseconds exactly three. 3725045 ms with a comma gives
// "01:02:05,045"; SRT takes the comma and WebVTT the dot.
QString clockTime(qint64 ms, QChar separator)
{
    ms = std::max<qint64>(ms, 0);
    return QStringLiteral("%1:%2:%3%4%5")
        .arg(ms / 3600000, 2, 10, QLatin1Char('0'))
        .arg((ms / 60000) % 60, 2, 10, QLatin1Char('0'))
        .arg((ms / 1000) % 60, 2, 10, QLatin1Char('0'))
        .arg(separator)
        .arg(ms % 1000, 3, 10, QLatin1Char('0'));
}

// Cue text may hold neither markup characters (WebVTT) nor the arrow that starts a timing line.
QString webVttEscaped(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == u'&')
            out += QStringLiteral("&amp;");
        else if (c == u'<')
            out += QStringLiteral("&lt;");
        else if (c == u'>')
            out += QStringLiteral("&gt;");
        else
            out += c;
    }
    return out;
}

QString srtText(const QString& text)
{
    // One pass would leave "--->" as "-->".
    QString out = text;
    // Each replacement shortens the text by one character, so the loop must end.
    while (out.contains(QStringLiteral("-->")))
        out.replace(QStringLiteral("-->"), QStringLiteral("->"));
    return out;
}

} // namespace

QString srtTime(qint64 ms)
{
    return clockTime(ms, u',');
}

QString webVttTime(qint64 ms)
{
    return clockTime(ms, u'.');
}

// Returns cues with strictly rising start times, each ending after it starts and no later than the
// next one begins.
QList<SubtitleCue> subtitleCues(const QList<ExportSegment>& segments)
{
    // Sorts indexes rather than segments, so the texts are not copied or moved.
    std::vector<qsizetype> order;
    order.reserve(segments.size());
    for (qsizetype i = 0; i < segments.size(); ++i)
        if (!oneLine(segments[i].text).isEmpty())
            order.push_back(i);
    // The stable sort keeps segments with equal starts in transcript order. Starts are clamped
    // here just as below, so -50 and 0 compare as equal and end up in the same cue.
    std::stable_sort(order.begin(), order.end(), [&segments](qsizetype a, qsizetype b) {
        return std::max<qint64>(segments[a].startMs, 0) < std::max<qint64>(segments[b].startMs, 0);
    });

    QList<SubtitleCue> cues;
    cues.reserve(qsizetype(order.size()));
    for (qsizetype index : order) {
        const ExportSegment& segment = segments[index];
        const qint64 start = std::max<qint64>(segment.startMs, 0);
        const SubtitleCue::Line line{oneLine(segment.speaker), oneLine(segment.text)};
        // Looking at the last cue is enough, because sorting has put equal starts side by side.
        // The merged cue lasts until the latest end among its segments.
        if (!cues.isEmpty() && cues.back().startMs == start) {
            cues.back().lines.append(line);
            cues.back().endMs = std::max(cues.back().endMs, segment.endMs);
            continue;
        }
        cues.append({start, segment.endMs, {line}});
    }
    for (qsizetype i = 0; i < cues.size(); ++i) {
        SubtitleCue& cue = cues[i];
        // The end is repaired before it is capped. A cue from 5000 to 5000 becomes 5000 to 6000,
        // and if the next starts at 5400 it ends there. Merging has made the next start strictly
        // later, so the cap cannot leave an empty cue.
        if (cue.endMs <= cue.startMs)
            cue.endMs = cue.startMs + kShortestCueMs;
        if (i + 1 < cues.size())
            cue.endMs = std::min(cue.endMs, cues[i + 1].startMs);
    }
    return cues;
}

QString meetingSrt(const QList<ExportSegment>& segments)
{
    const QList<SubtitleCue> cues = subtitleCues(segments);
    QString out;
    out.reserve(cues.size() * 120);
    for (qsizetype i = 0; i < cues.size(); ++i) {
        const SubtitleCue& cue = cues[i];
        // SRT counts cues from 1, so the number is one more than the index.
        out += QString::number(i + 1) + QLatin1Char('\n');
        out += srtTime(cue.startMs) + QStringLiteral(" --> ") + srtTime(cue.endMs) + QLatin1Char('\n');
        for (const SubtitleCue::Line& line : cue.lines) {
            if (!line.speaker.isEmpty())
                out += srtText(line.speaker) + QStringLiteral(": ");
            out += srtText(line.text) + QLatin1Char('\n');
        }
        // The blank line is what closes a cue in both formats.
        out += QLatin1Char('\n');
    }
    return out;
}

QString meetingWebVtt(const QList<ExportSegment>& segments)
{
    const QList<SubtitleCue> cues = subtitleCues(segments);
    QString out = QStringLiteral("WEBVTT\n\n");
    out.reserve(cues.size() * 120 + out.size());
    for (const SubtitleCue& cue : cues) {
        out += webVttTime(cue.startMs) + QStringLiteral(" --> ") + webVttTime(cue.endMs) + QLatin1Char('\n');
        for (const SubtitleCue::Line& line : cue.lines) {
            // The speaker becomes a WebVTT voice tag instead of a "name: " prefix. The name is
            // escaped as well, since a ">" inside it would close the tag early.
            if (!line.speaker.isEmpty())
                out += QStringLiteral("<v ") + webVttEscaped(line.speaker) + QLatin1Char('>');
            out += webVttEscaped(line.text) + QLatin1Char('\n');
        }
        out += QLatin1Char('\n');
    }
    return out;
}

} // namespace vorlen
