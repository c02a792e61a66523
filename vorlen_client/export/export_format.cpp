#include "vorlen_client/export/export_format.h"

namespace vorlen {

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

} // namespace vorlen
