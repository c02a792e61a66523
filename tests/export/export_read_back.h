#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace vorlen::test {

// A subtitle cue as a player reads it back from a file.
struct ParsedCue
{
    qint64 startMs = 0;
    qint64 endMs = 0;
    QStringList lines;
};

// A strict reader of what the writers promise: SRT numbered from 1 with "HH:MM:SS,mmm --> ..."
// timings; WebVTT with its header and "HH:MM:SS.mmm --> ..." timings. A malformed cue adds a
// message to `errors` (empty when the whole file reads).
QList<ParsedCue> parseSrt(const QString& text, QStringList& errors);
QList<ParsedCue> parseWebVtt(const QString& text, QStringList& errors);

// The text of an ODT's content.xml (paragraphs and headings, one per line), opened with `unzip`
// and read with Qt's XML reader; `mimetype` receives the package's declared type.
QString odtText(const QString& path, QString* mimetype = nullptr);
// The PDF's text through pdftotext (poppler-utils), pages run together.
QString pdfText(const QString& path);

} // namespace vorlen::test
