#pragma once

#include <QCoro/QCoroFwd>
#include <QString>
#include <functional>

class QMenu;
class QWidget;

namespace vorlen {

class ProviderContainer;
enum class ExportFormat;
enum class ExportTranscript;
struct MeetingBundle;

// The export a person starts from a meeting: the menu of formats, the save, the copy.
namespace meeting_export {

// One action per format ("export_<key>"), then "Copy as Markdown" ("copyAsMarkdown"); with the
// translation offered, a submenu of the same for the translated transcript ("exportTranslatedMenu":
// "exportTranslated_<key>", "copyTranslatedAsMarkdown").
void fillExportMenu(QMenu* menu, bool offerTranslated,
                    std::function<void(ExportFormat, ExportTranscript)> onExport,
                    std::function<void(ExportTranscript)> onCopy);

// Asks where to save, proposing "<meeting title>.<ext>" in the last export folder (the Documents
// folder at first), writes the whole file and says so in the message bar; a file that cannot be
// written is reported there with the system's reason. Nothing happens when the person dismisses
// the dialog.
QCoro::Task<void> saveMeeting(ProviderContainer& container, QWidget* parent, MeetingBundle bundle,
                              ExportFormat format, ExportTranscript which);
// The meeting's bundle is fetched first; a failure to fetch is reported in the message bar.
QCoro::Task<void> saveMeetingById(ProviderContainer& container, QWidget* parent, QString meetingId,
                                  ExportFormat format);
// The same Markdown as the file, on the clipboard.
void copyMarkdown(ProviderContainer& container, const MeetingBundle& bundle, ExportTranscript which);
QCoro::Task<void> copyMarkdownById(ProviderContainer& container, QString meetingId);

// Fills "{name}" placeholders in one pass, so that a value holding a placeholder stays as it is.
QString fillPlaceholders(const QString& text, std::initializer_list<std::pair<QString, QString>> values);

} // namespace meeting_export

} // namespace vorlen
