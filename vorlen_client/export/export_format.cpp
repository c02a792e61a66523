/*
 * Maps each export format to its file extension, its stable key and its translated name, and finds
 * a format again from its key. Labels and filters are put together from the translated name and
 * the extension, so they follow the language of the texts passed in, while keys and extensions do
 * not. A new format needs a case in each switch and an entry in allExportFormats.
 */
#include "vorlen_client/export/export_format.h"

#include "vorlen_client/l10n/vorlen_l10n.h"

namespace vorlen {

namespace {

QString formatName(ExportFormat format, const VorlenL10n& texts)
{
    switch (format) {
    case ExportFormat::markdown:
        return texts.exportMarkdown();
    case ExportFormat::srt:
        return texts.exportSrt();
    case ExportFormat::webVtt:
        return texts.exportWebVtt();
    case ExportFormat::plainText:
        return texts.exportPlainText();
    case ExportFormat::odt:
        return texts.exportOdt();
    case ExportFormat::pdf:
        return texts.exportPdf();
    }
    return {};
}

} // namespace

// exportFormatFromKey searches this list as well, so a format left out here could not be found by
// its key even if the switches knew it.
QList<ExportFormat> allExportFormats()
{
    return {ExportFormat::markdown,  ExportFormat::srt, ExportFormat::webVtt,
            ExportFormat::plainText, ExportFormat::odt, ExportFormat::pdf};
}

QString exportFormatExtension(ExportFormat format)
{
    switch (format) {
    case ExportFormat::markdown:
        return QStringLiteral("md");
    case ExportFormat::srt:
        return QStringLiteral("srt");
    case ExportFormat::webVtt:
        return QStringLiteral("vtt");
    case ExportFormat::plainText:
        return QStringLiteral("txt");
    case ExportFormat::odt:
        return QStringLiteral("odt");
    case ExportFormat::pdf:
        return QStringLiteral("pdf");
    }
    return {};
}

// Keys are not extensions: "markdown", "webvtt" and "text" stand beside "md", "vtt" and "txt".
// Changing one would make values stored under the old key unreadable.
QString exportFormatKey(ExportFormat format)
{
    switch (format) {
    case ExportFormat::markdown:
        return QStringLiteral("markdown");
    case ExportFormat::srt:
        return QStringLiteral("srt");
    case ExportFormat::webVtt:
        return QStringLiteral("webvtt");
    case ExportFormat::plainText:
        return QStringLiteral("text");
    case ExportFormat::odt:
        return QStringLiteral("odt");
    case ExportFormat::pdf:
        return QStringLiteral("pdf");
    }
    return {};
}

// Compares exactly, case included, so "Markdown" and "md" both give no format.
std::optional<ExportFormat> exportFormatFromKey(const QString& key)
{
    for (ExportFormat format : allExportFormats())
        if (exportFormatKey(format) == key)
            return format;
    return std::nullopt;
}

QString exportFormatLabel(ExportFormat format, const VorlenL10n& texts)
{
    return formatName(format, texts) + QStringLiteral(" (.") + exportFormatExtension(format) +
           QLatin1Char(')');
}

// The "(*.md)" part is the pattern syntax Qt's file dialogs read, so the brackets and the star
// must stay as they are.
QString exportFormatFilter(ExportFormat format, const VorlenL10n& texts)
{
    return formatName(format, texts) + QStringLiteral(" (*.") + exportFormatExtension(format) +
           QLatin1Char(')');
}

} // namespace vorlen
