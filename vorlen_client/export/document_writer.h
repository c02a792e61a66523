#pragma once

#include <QByteArray>
#include <memory>

class QTextDocument;

namespace vorlen {

struct ExportHeadings;
struct MeetingExportContent;

// The outline laid out for reading: a large title, headings, lists, and transcript lines with
// the time in grey and the speaker in bold. Built once and written to ODT and PDF alike.
std::unique_ptr<QTextDocument> meetingDocument(const MeetingExportContent& content,
                                               const ExportHeadings& headings);

// OpenDocument text through Qt's ODF writer; empty if the writer fails.
QByteArray odtBytes(QTextDocument& document);
// A4 PDF at 300 dpi with 20 mm margins, titled with the document's title; empty if it fails.
QByteArray pdfBytes(QTextDocument& document);

} // namespace vorlen
