#pragma once

#include <QByteArray>
#include <QString>
#include <stdexcept>

namespace vorlen {

struct ExportHeadings;
struct MeetingExportContent;
enum class ExportFormat;

// The longest file name most file systems take, in UTF-8 bytes.
inline constexpr int kMaxFileNameBytes = 255;

// A name any file system can hold, made from a meeting's (or folder's) name: path separators,
// NUL, control characters and the characters Windows refuses become "_", runs of white space one
// space, dots and spaces at either end go, and the name is cut (at a character boundary) so that
// it and the suffix fit kMaxFileNameBytes. A name left empty becomes the fallback. The suffix
// (".md", or none) is kept whole.
QString safeFileName(const QString& name, const QString& suffix, const QString& fallback);

// The file's bytes in the format: UTF-8 text for Markdown, subtitles and plain text.
QByteArray renderMeetingExport(ExportFormat format, const MeetingExportContent& content,
                               const ExportHeadings& headings);

// A file could not be written; what() is the system's reason.
class ExportFileError : public std::runtime_error
{
public:
    explicit ExportFileError(const QString& reason);
};

// Writes the whole file or leaves what was there (QSaveFile); throws ExportFileError.
void writeExportFile(const QString& path, const QByteArray& bytes);

} // namespace vorlen
