/*
 * Turns exported files back into plain data that tests can compare. Subtitle text runs through one
 * block parser, which the SRT and WebVTT entry points set up with their millisecond separator and
 * with or without cue numbers; problems go into the caller's error list while parsing carries on.
 * ODT and PDF text comes from the external programs unzip and pdftotext, and a program that fails,
 * or takes over a minute, yields an empty string.
 */
#include "export_read_back.h"

#include <QProcess>
#include <QRegularExpression>
#include <QXmlStreamReader>

namespace vorlen::test {

namespace {

// `first` is the hours group, with minutes, seconds and milliseconds in the three after it:
// 01:02:03,004 gives 3600000 + 120000 + 3000 + 4 = 3723004.
qint64 msOf(const QRegularExpressionMatch& match, int first)
{
    return match.captured(first).toLongLong() * 3600000 + match.captured(first + 1).toLongLong() * 60000 +
           match.captured(first + 2).toLongLong() * 1000 + match.captured(first + 3).toLongLong();
}

QList<ParsedCue> parseCues(const QString& text, QChar separator, bool numbered, QStringList& errors)
{
    const QString time = QStringLiteral(R"((\d{2}):(\d{2}):(\d{2})\%1(\d{3}))").arg(separator);
    // Groups 1 to 4 hold the start and 5 to 8 the end, hence the 1 and 5 passed to msOf. The
    // anchors refuse anything after the end time, WebVTT cue settings included.
    const QRegularExpression timing(QStringLiteral("^") + time + QStringLiteral(" --> ") + time +
                                    QStringLiteral("$"));
    QList<ParsedCue> cues;
    const QStringList blocks = text.split(QStringLiteral("\n\n"), Qt::SkipEmptyParts);
    for (const QString& block : blocks) {
        QStringList lines = block.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        if (numbered) {
            // The expected number counts the cues kept so far, so one skipped block also makes the
            // next one fail: with bad timing in cue 2, the block numbered 3 is compared with 2.
            if (lines.isEmpty() || lines.takeFirst() != QString::number(cues.size() + 1)) {
                errors.append(QStringLiteral("cue %1 is not numbered %1").arg(cues.size() + 1));
                continue;
            }
        }
        if (lines.isEmpty()) {
            errors.append(QStringLiteral("empty cue after %1").arg(cues.size()));
            continue;
        }
        const QRegularExpressionMatch match = timing.match(lines.takeFirst());
        if (!match.hasMatch()) {
            errors.append(QStringLiteral("bad timing in cue %1").arg(cues.size() + 1));
            continue;
        }
        // A cue without text is reported but still kept, so the numbering of later cues stays in
        // step.
        if (lines.isEmpty())
            errors.append(QStringLiteral("cue %1 has no text").arg(cues.size() + 1));
        cues.append({msOf(match, 1), msOf(match, 5), lines});
    }
    return cues;
}

QString run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

QList<ParsedCue> parseSrt(const QString& text, QStringList& errors)
{
    return parseCues(text, u',', true, errors);
}

QList<ParsedCue> parseWebVtt(const QString& text, QStringList& errors)
{
    if (!text.startsWith(QStringLiteral("WEBVTT\n\n"))) {
        errors.append(QStringLiteral("no WEBVTT header"));
        return {};
    }
    return parseCues(text.mid(8), u'.', false, errors);
}

QString odtText(const QString& path, QString* mimetype)
{
    if (mimetype)
        *mimetype = run(QStringLiteral("unzip"), {QStringLiteral("-p"), path, QStringLiteral("mimetype")});
    const QString xml =
        run(QStringLiteral("unzip"), {QStringLiteral("-p"), path, QStringLiteral("content.xml")});
    QXmlStreamReader reader(xml);
    QString text;
    // Counts open paragraphs, so one nested in another adds no line break of its own; the break
    // comes when the outermost closes.
    int depth = 0;
    while (!reader.atEnd()) {
        reader.readNext();
        const bool paragraph = reader.namespaceUri() == u"urn:oasis:names:tc:opendocument:xmlns:text:1.0" &&
                               (reader.name() == u"p" || reader.name() == u"h");
        if (reader.isStartElement() && paragraph)
            ++depth;
        else if (reader.isEndElement() && paragraph && --depth == 0)
            text += QLatin1Char('\n');
        else if (reader.isStartElement() && reader.name() == u"s")
            text += QLatin1Char(' ');
        else if (reader.isCharacters() && depth > 0)
            text += reader.text();
    }
    // Empty output from a failed unzip ends here too, as a premature end of document.
    if (reader.hasError())
        return QStringLiteral("<unreadable: ") + reader.errorString() + QLatin1Char('>');
    return text;
}

QString pdfText(const QString& path)
{
    return run(QStringLiteral("pdftotext"),
               {QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, QStringLiteral("-")});
}

} // namespace vorlen::test
