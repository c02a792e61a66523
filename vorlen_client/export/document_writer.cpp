/*
 * Turns the outline of a meeting into a styled rich-text document and serialises such a document
 * to ODT or PDF bytes. meetingDocument walks the blocks from exportOutline once, giving each a
 * paragraph format and one or more runs of text, and hands ownership of the result to the caller.
 * odtBytes and pdfBytes then write a finished document into a memory buffer, so nothing here
 * touches the disk. The document title set while building is read back by pdfBytes, which ties the
 * two steps together.
 */
#include "vorlen_client/export/document_writer.h"

#include "vorlen_client/export/export_headings.h"
#include "vorlen_client/export/export_outline.h"
#include "vorlen_client/export/meeting_export_content.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentWriter>
#include <QTextList>
#include <QTextListFormat>

namespace vorlen {

namespace {

using Kind = ExportBlock::Kind;

// Inter's contextual forms (the raised colon between digits) reach a PDF as glyphs that map to no
// character, so a reader copying "09:05" would get "09 05": the document is laid out unshaped.
constexpr QFont::StyleStrategy kNoShaping = QFont::PreferNoShaping;

// Sizes are in points. The style strategy is set on each run as well as on the document's default
// font, so a run with its own format is laid out unshaped too.
QTextCharFormat textFormat(qreal pointSize, bool bold = false,
                           const QColor& colour = QColor(0x20, 0x20, 0x20))
{
    QTextCharFormat format;
    format.setFontPointSize(pointSize);
    format.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    format.setForeground(colour);
    format.setFontStyleStrategy(kNoShaping);
    return format;
}

// Margins are the space above and below the paragraph. Level 0 means body text; 1 to 3 mark the
// title, headings and subheadings as such in the document's structure, apart from how large they
// look.
QTextBlockFormat blockFormat(qreal above, qreal below, int headingLevel = 0)
{
    QTextBlockFormat format;
    format.setTopMargin(above);
    format.setBottomMargin(below);
    format.setHeadingLevel(headingLevel);
    return format;
}

} // namespace

std::unique_ptr<QTextDocument> meetingDocument(const MeetingExportContent& content,
                                               const ExportHeadings& headings)
{
    const QList<ExportBlock> blocks = exportOutline(content, headings);
    auto document = std::make_unique<QTextDocument>();
    // Reading the front block is sound because exportOutline appends a title before anything else,
    // using the untitled wording when the meeting has no name.
    document->setMetaInformation(QTextDocument::DocumentTitle, blocks.front().text);
    QFont base(QStringLiteral("Inter"));
    base.setPointSizeF(10.5);
    base.setStyleStrategy(kNoShaping);
    document->setDefaultFont(base);
    // The document is built once by code, so an undo history would only cost memory.
    document->setUndoRedoEnabled(false);

    const QTextCharFormat body = textFormat(10.5);
    const QTextCharFormat label = textFormat(10.5, true);
    const QTextCharFormat stamp = textFormat(9.5, false, QColor(0x70, 0x70, 0x70));
    const QTextCharFormat speaker = textFormat(10.5, true);
    QTextListFormat bulletFormat;
    bulletFormat.setStyle(QTextListFormat::ListDisc);
    bulletFormat.setIndent(1);

    QTextCursor cursor(document.get());
    // Groups all insertions into one edit, so the layout is not brought up to date after every
    // block.
    cursor.beginEditBlock();
    bool first = true;
    QTextList* list = nullptr;
    Kind previous = Kind::title;
    for (const ExportBlock& block : blocks) {
        // A bullet joins the open list only when it directly follows another bullet. With key
        // points A and B, then a subheading, then decision C, A opens a list, B joins it and C
        // opens a second one.
        const bool continuesList = list && block.kind == Kind::bullet && previous == Kind::bullet;
        QTextBlockFormat format;
        QTextCharFormat chars = body;
        switch (block.kind) {
        case Kind::title:
            format = blockFormat(0, 12, 1);
            chars = textFormat(20, true);
            break;
        case Kind::heading:
            format = blockFormat(18, 6, 2);
            chars = textFormat(15, true);
            break;
        case Kind::subheading:
            format = blockFormat(10, 4, 3);
            chars = textFormat(12, true);
            break;
        case Kind::field:
            format = blockFormat(0, 2);
            break;
        case Kind::paragraph:
            format = blockFormat(2, 6);
            break;
        case Kind::bullet:
            format = blockFormat(0, 2);
            break;
        case Kind::line:
            format = blockFormat(0, 5);
            break;
        }
        // A new QTextDocument already holds one empty block. The title takes that block over;
        // inserting another would leave a blank paragraph at the top of the page.
        if (first)
            cursor.setBlockFormat(format);
        else
            cursor.insertBlock(format, chars);
        first = false;
        if (block.kind == Kind::bullet) {
            // The list objects belong to the document, so this pointer is only borrowed.
            // createList makes the cursor's current block the first item, which is why the block
            // must be inserted before this step.
            if (continuesList)
                list->add(cursor.block());
            else
                list = cursor.createList(bulletFormat);
        } else {
            list = nullptr;
        }
        // Fields and transcript lines mix several looks in one paragraph, so they are inserted run
        // by run; the other kinds use the single format chosen above.
        switch (block.kind) {
        case Kind::field:
            cursor.insertText(block.label + QStringLiteral(": "), label);
            cursor.insertText(block.text, body);
            break;
        case Kind::line:
            cursor.insertText(block.label + QStringLiteral("  "), stamp);
            cursor.insertText(block.speaker + QStringLiteral(": "), speaker);
            cursor.insertText(block.text, body);
            break;
        default:
            cursor.insertText(block.text, chars);
            break;
        }
        previous = block.kind;
    }
    cursor.endEditBlock();
    return document;
}

QByteArray odtBytes(QTextDocument& document)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // The format is named outright because a buffer has no file name from which the writer could
    // work it out.
    QTextDocumentWriter writer(&buffer, QByteArrayLiteral("odf"));
    if (!writer.write(&document))
        return {};
    return buffer.data();
}

QByteArray pdfBytes(QTextDocument& document)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        // The inner scope destroys the writer before the buffer is read, so the bytes are taken
        // only after the writer has let go of it.
        QPdfWriter writer(&buffer);
        writer.setResolution(300);
        writer.setTitle(document.metaInformation(QTextDocument::DocumentTitle));
        writer.setCreator(QStringLiteral("Vorlen"));
        // No margins of the page's own: printing a document adds 2 cm on every side, where the
        // page numbers go, and both together left half the page blank.
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                         QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
        document.print(&writer);
    }
    return buffer.data();
}

} // namespace vorlen
