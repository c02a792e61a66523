#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace vorlen {

class VorlenL10n;

// The files a meeting can be written to.
enum class ExportFormat { markdown, srt, webVtt, plainText, odt, pdf };

// Every format in the order menus offer them.
QList<ExportFormat> allExportFormats();
// "md", "srt", "vtt", "txt", "odt", "pdf".
QString exportFormatExtension(ExportFormat format);
// The stable name used in object names and settings: "markdown", "srt", ...
QString exportFormatKey(ExportFormat format);
// The format for a key of exportFormatKey; none for any other text.
std::optional<ExportFormat> exportFormatFromKey(const QString& key);
// "Markdown (.md)" in menus; "Markdown (*.md)" in a file dialog's filter.
QString exportFormatLabel(ExportFormat format, const VorlenL10n& texts);
QString exportFormatFilter(ExportFormat format, const VorlenL10n& texts);

} // namespace vorlen
