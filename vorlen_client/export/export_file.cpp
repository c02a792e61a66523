/*
 * Makes file names from meeting names, renders a meeting in a chosen format and puts the bytes on
 * disk. The three steps are independent: renderMeetingExport returns bytes without knowing a path,
 * and writeExportFile takes bytes without knowing their format. Text formats are built as QString
 * and converted to UTF-8 here, while ODT and PDF go through a QTextDocument that lives only for
 * the call.
 */
#include "vorlen_client/export/export_file.h"

#include "vorlen_client/export/document_writer.h"
#include "vorlen_client/export/export_format.h"
#include "vorlen_client/export/meeting_export_content.h"
#include "vorlen_client/export/subtitle_writers.h"
#include "vorlen_client/export/text_writers.h"

#include <QSaveFile>
#include <QTextDocument>

namespace vorlen {

namespace {

bool refused(QChar c)
{
    const char16_t u = c.unicode();
    // Covers the control characters below the space, DEL, and the second control range from 0x80
    // to 0x9f.
    if (u < 0x20 || u == 0x7f || (u >= 0x80 && u < 0xa0))
        return true;
    switch (u) {
    case u'/':
    case u'\\':
    case u':':
    case u'*':
    case u'?':
    case u'"':
    case u'<':
    case u'>':
    case u'|':
        return true;
    default:
        return false;
    }
}

// Works inwards from both ends, so dots inside the name stay: " .a.b. " gives "a.b". A name of
// nothing but dots and spaces gives an empty string, which safeFileName relies on to pick the
// fallback.
QString trimmedEnds(QString name)
{
    qsizetype begin = 0;
    while (begin < name.size() && (name[begin] == u'.' || name[begin].isSpace()))
        ++begin;
    qsizetype end = name.size();
    while (end > begin && (name[end - 1] == u'.' || name[end - 1].isSpace()))
        --end;
    return name.mid(begin, end - begin);
}

// The longest prefix of whole characters (surrogate pairs kept together) within maxBytes.
QString cutToBytes(const QString& name, qsizetype maxBytes)
{
    qsizetype bytes = 0;
    qsizetype i = 0;
    while (i < name.size()) {
        const bool pair = name[i].isHighSurrogate() && i + 1 < name.size() && name[i + 1].isLowSurrogate();
        const qsizetype length = pair ? 2 : 1;
        // The limit counts UTF-8 bytes, not QChars. With maxBytes 4, "aéé" needs 1 + 2 + 2 bytes,
        // so the second "é" no longer fits and "aé" is returned.
        const qsizetype size = name.mid(i, length).toUtf8().size();
        if (bytes + size > maxBytes)
            break;
        bytes += size;
        i += length;
    }
    return name.left(i);
}

} // namespace

QString safeFileName(const QString& name, const QString& suffix, const QString& fallback)
{
    QString cleaned;
    cleaned.reserve(name.size());
    // Line breaks and tabs are white space to a reader: they become spaces, not "_".
    for (const QChar c : name.simplified())
        cleaned += refused(c) ? QChar(u'_') : c;
    // The suffix is paid for first: ".md" takes 3 of the 255 bytes and leaves 252 for the stem.
    const qsizetype room = kMaxFileNameBytes - suffix.toUtf8().size();
    // Trimmed again after the cut, because cutting may leave a dot or a space at the new end.
    QString stem = trimmedEnds(cutToBytes(trimmedEnds(cleaned), room));
    // The fallback is cut and trimmed but its characters are not replaced, so callers must pass
    // one without refused characters.
    if (stem.isEmpty())
        stem = trimmedEnds(cutToBytes(fallback, room));
    return stem + suffix;
}

QByteArray renderMeetingExport(ExportFormat format, const MeetingExportContent& content,
                               const ExportHeadings& headings)
{
    switch (format) {
    case ExportFormat::markdown:
        return meetingMarkdown(content, headings).toUtf8();
    case ExportFormat::srt:
        // Subtitles carry the transcript alone; the headings, title and summary do not reach them.
        return meetingSrt(content.segments).toUtf8();
    case ExportFormat::webVtt:
        return meetingWebVtt(content.segments).toUtf8();
    case ExportFormat::plainText:
        return meetingPlainText(content, headings).toUtf8();
    case ExportFormat::odt: {
        const std::unique_ptr<QTextDocument> document = meetingDocument(content, headings);
        return odtBytes(*document);
    }
    case ExportFormat::pdf: {
        const std::unique_ptr<QTextDocument> document = meetingDocument(content, headings);
        return pdfBytes(*document);
    }
    }
    return {};
}

// toStdString converts to UTF-8, so what() must be read back as UTF-8.
ExportFileError::ExportFileError(const QString& reason) : std::runtime_error(reason.toStdString()) {}

// QSaveFile collects the data apart from the target and replaces it only on commit. Leaving by an
// exception before that discards the new data.
void writeExportFile(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw ExportFileError(file.errorString());
    if (file.write(bytes) != bytes.size()) {
        // The reason is copied before cancelWriting, so that call cannot change the message that
        // is thrown.
        const QString reason = file.errorString();
        file.cancelWriting();
        throw ExportFileError(reason);
    }
    if (!file.commit())
        throw ExportFileError(file.errorString());
}

} // namespace vorlen
