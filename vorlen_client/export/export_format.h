#pragma once

#include <QList>
#include <QString>

namespace vorlen {

// The files a meeting can be written to.
enum class ExportFormat { markdown, srt, webVtt, plainText, odt, pdf };

// Every format in the order menus offer them.
QList<ExportFormat> allExportFormats();
// "md", "srt", "vtt", "txt", "odt", "pdf".
QString exportFormatExtension(ExportFormat format);
// The stable name used in object names and settings: "markdown", "srt", ...
QString exportFormatKey(ExportFormat format);

} // namespace vorlen
