#pragma once

#include <QList>
#include <QString>

namespace vorlen {

struct ExportSegment;

// One subtitle: from startMs up to (not including) endMs, lines of "speaker" and "text".
struct SubtitleCue
{
    qint64 startMs = 0;
    qint64 endMs = 0;
    struct Line
    {
        QString speaker;
        QString text;
        friend bool operator==(const Line&, const Line&) = default;
    };
    QList<Line> lines;

    friend bool operator==(const SubtitleCue&, const SubtitleCue&) = default;
};

// The segments as cues a player shows one after another. Segments are taken by start time (the
// server's order among equal starts); segments without text are left out. Speech that overlaps
// is not shown twice at once: a cue ends where the next one starts, and segments that start at
// the same moment share one cue, a line each. A cue that would end at or before its start lasts
// one second, or up to the next cue if that comes sooner.
QList<SubtitleCue> subtitleCues(const QList<ExportSegment>& segments);

// "HH:MM:SS,mmm" and "HH:MM:SS.mmm".
QString srtTime(qint64 ms);
QString webVttTime(qint64 ms);

// SubRip: numbered cues, each line as "Speaker: text".
QString meetingSrt(const QList<ExportSegment>& segments);
// WebVTT: each line with its speaker as a voice span, "<v Speaker>text"; text is escaped.
QString meetingWebVtt(const QList<ExportSegment>& segments);

} // namespace vorlen
