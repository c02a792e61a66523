/*
 * Turns the block list from exportOutline into text, once as Markdown behind a YAML front-matter
 * block and once as plain text. Both writers walk the blocks in order and remember the previous
 * block's kind, which decides whether a blank line separates two blocks. File-local helpers format
 * the date and duration and escape paragraph text, while yamlQuoted guards the front matter
 * against characters that would end or alter a value. Nothing is kept between calls.
 */
#include "vorlen_client/export/text_writers.h"

#include "vorlen_client/export/export_headings.h"
#include "vorlen_client/export/export_outline.h"
#include "vorlen_client/export/meeting_export_content.h"

namespace vorlen {

namespace {

using Kind = ExportBlock::Kind;

// Blocks of these kinds stay together on consecutive lines; anything else gets a blank line.
bool runsOn(Kind previous, Kind next)
{
    return previous == next && (next == Kind::field || next == Kind::bullet);
}

// Where a heading would begin a line, a character Markdown reads as markup is escaped, so a
// meeting called "# 1" stays text.
QString markdownText(const QString& text)
{
    // front() must not be called on an empty string, so empty text leaves here.
    if (text.isEmpty())
        return text;
    const QChar first = text.front();
    // Only the first character is looked at: "# 1" becomes "\# 1", while "a # 1" is returned as it
    // is.
    if (first == u'#' || first == u'>' || first == u'-' || first == u'+' || first == u'*' || first == u'=')
        return QLatin1Char('\\') + text;
    return text;
}

QString isoDate(const QDateTime& start)
{
    // Qt::ISODate prints an offset only for times held as UTC or with a fixed offset. Converting
    // first gives "2024-05-01T10:00:00+02:00" where a local time would lose its "+02:00".
    return start.isValid() ? start.toOffsetFromUtc(start.offsetFromUtc()).toString(Qt::ISODate) : QString();
}

QString frontMatterDuration(qint64 ms)
{
    // Negative durations count as zero and part seconds are dropped: 3725900 ms is 3725 s, so
    // "01:02:05". Hours do not wrap into days; 100 hours give "100:00:00".
    const qint64 seconds = std::max<qint64>(ms, 0) / 1000;
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg((seconds / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

QString yamlQuoted(const QString& text)
{
    QString out;
    out.reserve(text.size() + 2);
    out += QLatin1Char('"');
    for (const QChar c : text) {
        if (c == u'"' || c == u'\\') {
            out += QLatin1Char('\\');
            out += c;
        } else if (c == u'\n') {
            out += QStringLiteral("\\n");
        } else if (c == u'\t') {
            out += QStringLiteral("\\t");
        } else if (c.unicode() < 0x20 || c.unicode() == 0x7f) {
            // YAML's \x escape takes exactly two hex digits, which is enough for the values that
            // get here; a carriage return becomes \x0d.
            out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        } else {
            out += c;
        }
    }
    out += QLatin1Char('"');
    return out;
}

QString meetingMarkdown(const MeetingExportContent& content, const ExportHeadings& headings)
{
    const QList<ExportBlock> blocks = exportOutline(content, headings);
    QString out;
    // A rough size that only spares reallocations; longer text still fits.
    out.reserve(content.segments.size() * 96 + 1024);
    out += QStringLiteral("---\n");
    // The title is read from the first block, so the outline must hold at least one block and
    // start with the title.
    out += QStringLiteral("title: ") + yamlQuoted(blocks.front().text) + QLatin1Char('\n');
    if (content.start.isValid())
        out += QStringLiteral("date: ") + isoDate(content.start) + QLatin1Char('\n');
    // Quoted because YAML 1.1 parsers can read a bare 10:02:05 as a base-60 number.
    out += QStringLiteral("duration: ") + yamlQuoted(frontMatterDuration(content.durationMs)) +
           QLatin1Char('\n');
    out += QStringLiteral("language: ") + yamlQuoted(content.language) + QLatin1Char('\n');
    out += QStringLiteral("id: ") + yamlQuoted(content.id) + QLatin1Char('\n');
    out += QStringLiteral("---\n");

    std::optional<Kind> previous;
    for (const ExportBlock& block : blocks) {
        // Each block ends its own line below, so one more newline here makes a blank line. The
        // first block has no previous kind and gets one too, which sets it off from the closing
        // "---".
        out += (previous && runsOn(*previous, block.kind)) ? QStringLiteral("") : QStringLiteral("\n");
        previous = block.kind;
        switch (block.kind) {
        case Kind::title:
            out += QStringLiteral("# ") + block.text;
            break;
        case Kind::heading:
            out += QStringLiteral("## ") + block.text;
            break;
        case Kind::subheading:
            out += QStringLiteral("### ") + block.text;
            break;
        case Kind::field:
            out += QStringLiteral("- **") + block.label + QStringLiteral(":** ") + block.text;
            break;
        case Kind::paragraph:
            // Here the text itself begins the line, so it needs escaping; the other kinds put
            // markup or a bracket in front.
            out += markdownText(block.text);
            break;
        case Kind::bullet:
            out += QStringLiteral("- ") + block.text;
            break;
        case Kind::line:
            out += QLatin1Char('[') + block.label + QStringLiteral("] ") + block.speaker +
                   QStringLiteral(": ") + block.text;
            break;
        }
        out += QLatin1Char('\n');
    }
    return out;
}

QString meetingPlainText(const MeetingExportContent& content, const ExportHeadings& headings)
{
    const QList<ExportBlock> blocks = exportOutline(content, headings);
    QString out;
    out.reserve(content.segments.size() * 96 + 1024);
    std::optional<Kind> previous;
    for (const ExportBlock& block : blocks) {
        // Unlike in Markdown, transcript lines follow each other without a gap, since plain text
        // has no paragraphs to merge. The first block gets no blank line before it.
        if (previous && !runsOn(*previous, block.kind) &&
            !(*previous == Kind::line && block.kind == Kind::line))
            out += QLatin1Char('\n');
        previous = block.kind;
        switch (block.kind) {
        case Kind::title:
            // The underline is as long as the title but at least three characters, so "Q1" gets
            // "===".
            out += block.text + QLatin1Char('\n') + QString(std::max<qsizetype>(block.text.size(), 3), u'=');
            break;
        case Kind::heading:
            out += block.text.toUpper();
            break;
        case Kind::subheading:
        case Kind::paragraph:
            out += block.text;
            break;
        case Kind::field:
            out += block.label + QStringLiteral(": ") + block.text;
            break;
        case Kind::bullet:
            out += QStringLiteral("- ") + block.text;
            break;
        case Kind::line:
            out += QLatin1Char('[') + block.label + QStringLiteral("] ") + block.speaker +
                   QStringLiteral(": ") + block.text;
            break;
        }
        out += QLatin1Char('\n');
    }
    return out;
}

} // namespace vorlen
