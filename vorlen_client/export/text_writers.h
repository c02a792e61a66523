#pragma once

#include <QString>

namespace vorlen {

struct ExportHeadings;
struct MeetingExportContent;

// A front-matter block (title, date, duration, language, id) for notes tools, then the outline
// as Markdown; transcript lines read "[mm:ss] Speaker: text", one paragraph each.
QString meetingMarkdown(const MeetingExportContent& content, const ExportHeadings& headings);
// The outline without markup: headings on lines of their own, items after "- ".
QString meetingPlainText(const MeetingExportContent& content, const ExportHeadings& headings);

// A YAML double-quoted scalar: quotes, backslashes and control characters escaped.
QString yamlQuoted(const QString& text);

} // namespace vorlen
