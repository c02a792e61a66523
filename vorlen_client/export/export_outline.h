#pragma once

#include <QList>
#include <QString>
#include <utility>

namespace vorlen {

struct ExportHeadings;
struct MeetingExportContent;

// One piece of a meeting's notes, before any format gives it a look. The readable formats
// (Markdown, plain text, the document) all render the same outline, so they hold the same content.
struct ExportBlock
{
    enum class Kind {
        title,      // text
        heading,    // text
        subheading, // text
        field,      // label: text
        paragraph,  // text
        bullet,     // text
        line,       // label is the "mm:ss" stamp, speaker and text
    };

    ExportBlock() = default;
    ExportBlock(Kind kind, QString text, QString label = {}, QString speaker = {})
        : kind(kind), text(std::move(text)), label(std::move(label)), speaker(std::move(speaker))
    {}

    Kind kind = Kind::paragraph;
    QString text;
    QString label;
    QString speaker;

    friend bool operator==(const ExportBlock&, const ExportBlock&) = default;
};

// Title, facts, the summary's parts and the transcript, in reading order. Texts are on one line
// each: line breaks inside a segment or an item become spaces.
QList<ExportBlock> exportOutline(const MeetingExportContent& content, const ExportHeadings& headings);

// "mm:ss" from the start, minutes running past 59 (a 3-hour meeting ends near "180:00").
QString exportStamp(qint64 ms);
// "h:mm:ss", or "m:ss" under an hour.
QString exportDuration(qint64 ms);
// Collapses every run of white space, line breaks included, into one space.
QString oneLine(const QString& text);

} // namespace vorlen
