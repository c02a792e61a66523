/*
 * Fills the export menus and carries out their choices: saving a meeting in one of the formats or
 * copying it as Markdown. The ById variants first fetch the bundle and then hand over to the
 * variants that take one, so rendering and messages are the same either way. Outcomes go to the
 * message bar, except that dismissing the file dialog ends a save silently. Functions that await
 * hold the parent widget in a QPointer, since it can be destroyed in the meantime.
 */
#include "vorlen_client/export/ui/meeting_export_actions.h"

#include "vorlen_api_client/vorlen_api_client.h"
#include "vorlen_client/export/export_file.h"
#include "vorlen_client/export/export_format.h"
#include "vorlen_client/export/export_headings.h"
#include "vorlen_client/export/meeting_export_content.h"
#include "vorlen_client/export/text_writers.h"
#include "vorlen_client/export/ui/export_choices.h"
#include "vorlen_client/framework/task_outcome.h"
#include "vorlen_client/l10n/vorlen_l10n.h"
#include "vorlen_client/providers/api_client_provider.h"
#include "vorlen_client/providers/message_bar.h"
#include "vorlen_models/meeting_bundle.h"

#include <QClipboard>
#include <QCoroTask>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QPointer>

namespace vorlen {

namespace meeting_export {

namespace {

void addFormats(QMenu* menu, ExportTranscript which, const QString& prefix,
                const std::function<void(ExportFormat, ExportTranscript)>& onExport, const VorlenL10n& texts)
{
    for (ExportFormat format : allExportFormats()) {
        QAction* action = menu->addAction(exportFormatLabel(format, texts));
        action->setObjectName(prefix + exportFormatKey(format));
        // onExport is copied into the lambda, because the action can be triggered long after the
        // caller's reference has gone. With the menu as context, the connection ends when the menu
        // is destroyed.
        QObject::connect(action, &QAction::triggered, menu,
                         [onExport, format, which] { onExport(format, which); });
    }
}

// Failures of the file layer carry the system's reason; anything else its own text.
QCoro::Task<std::optional<MeetingBundle>> fetchBundle(ProviderContainer& container, QString meetingId)
{
    // A failed request arrives here as an empty value. The message is shown at once, so callers
    // just stop when they get none.
    std::optional<MeetingBundle> bundle = co_await valueOrNone(apiClient(container).getMeeting(meetingId));
    if (!bundle)
        container.read(messageBarProvider).show(l10n().exportMeetingFetchFailed());
    co_return bundle;
}

} // namespace

// Fills in one pass from left to right and does not scan inserted values again, which chained
// replace() calls would do. With "{file}: {reason}", a file called "a{reason}.md" keeps its name,
// and only the second placeholder gets the reason. Names must begin with "{", as they are looked
// for only at that character; if several match, the first in the list wins.
QString fillPlaceholders(const QString& text, std::initializer_list<std::pair<QString, QString>> values)
{
    QString out;
    out.reserve(text.size());
    qsizetype at = 0;
    while (at < text.size()) {
        bool filled = false;
        if (text[at] == u'{') {
            for (const auto& [name, value] : values) {
                if (QStringView(text).mid(at).startsWith(name)) {
                    out += value;
                    at += name.size();
                    filled = true;
                    break;
                }
            }
        }
        // A brace that starts no known name is copied like other text, so a misspelt placeholder
        // stays visible in the result.
        if (!filled)
            out += text[at++];
    }
    return out;
}

void fillExportMenu(QMenu* menu, bool offerTranslated,
                    std::function<void(ExportFormat, ExportTranscript)> onExport,
                    std::function<void(ExportTranscript)> onCopy)
{
    const VorlenL10n texts = l10n();
    // The object names differ by prefix from those in the translated submenu, so an action can be
    // found by name although both menus carry the same labels.
    addFormats(menu, ExportTranscript::original, QStringLiteral("export_"), onExport, texts);
    menu->addSeparator();
    QAction* copy = menu->addAction(texts.copyAsMarkdown());
    copy->setObjectName(QStringLiteral("copyAsMarkdown"));
    QObject::connect(copy, &QAction::triggered, menu, [onCopy] { onCopy(ExportTranscript::original); });
    // Without a translation the menu ends here and onCopy and onExport are only called for the
    // original transcript.
    if (!offerTranslated)
        return;
    // A submenu rather than a section: the desktop styles draw a section's title as a bare line.
    menu->addSeparator();
    QMenu* translated = menu->addMenu(texts.exportTranslatedTranscript());
    translated->setObjectName(QStringLiteral("exportTranslatedMenu"));
    addFormats(translated, ExportTranscript::translated, QStringLiteral("exportTranslated_"), onExport,
               texts);
    translated->addSeparator();
    QAction* copyTranslated = translated->addAction(texts.copyAsMarkdown());
    copyTranslated->setObjectName(QStringLiteral("copyTranslatedAsMarkdown"));
    QObject::connect(copyTranslated, &QAction::triggered, translated,
                     [onCopy] { onCopy(ExportTranscript::translated); });
}

// The bundle is taken by value because the coroutine is suspended while the dialog is open, and a
// caller's object might not last that long. `container` is a reference and has to outlive the
// whole save.
QCoro::Task<void> saveMeeting(ProviderContainer& container, QWidget* parent, MeetingBundle bundle,
                              ExportFormat format, ExportTranscript which)
{
    const VorlenL10n texts = l10n();
    ExportChoices& choices = container.read(exportChoicesProvider);
    // Passed to safeFileName with its dot, so the proposed name already ends in the chosen
    // format's extension.
    const QString suffix = QLatin1Char('.') + exportFormatExtension(format);
    const QString proposed =
        QDir(choices.startFolder())
            .filePath(safeFileName(exportTitle(bundle), suffix, texts.untitledMeeting()));
    QPointer<QWidget> dialogParent(parent);
    // Named, not temporaries of the co_await: GCC 12 destroys those twice.
    const ExportPathRequest request{texts.exportSaveTitle(), proposed, exportFormatFilter(format, texts)};
    QCoro::Task<std::optional<QString>> asking = choices.fileChooser()(dialogParent, request);
    const std::optional<QString> chosen = co_await std::move(asking);
    // An empty path counts as a dismissal too; neither is reported.
    if (!chosen || chosen->isEmpty())
        co_return;
    const QString path = *chosen;
    const QString fileName = QFileInfo(path).fileName();
    MessageBar& bar = container.read(messageBarProvider);
    // Only file errors are turned into a message; another exception from rendering goes on to
    // whoever awaits this coroutine.
    try {
        writeExportFile(path, renderMeetingExport(format, meetingExportContent(bundle, which),
                                                  ExportHeadings::fromCatalog(texts)));
    } catch (const ExportFileError& error) {
        bar.show(fillPlaceholders(texts.t(QStringLiteral("exportSaveFailed")),
                                  {{QStringLiteral("{file}"), fileName},
                                   {QStringLiteral("{reason}"), QString::fromStdString(error.what())}}));
        co_return;
    }
    // Reached only after a successful write, so a folder that could not be written to does not
    // become the next proposal.
    choices.rememberFolder(QFileInfo(path).absolutePath());
    bar.show(
        fillPlaceholders(texts.t(QStringLiteral("exportSaved")), {{QStringLiteral("{file}"), fileName}}));
}

QCoro::Task<void> saveMeetingById(ProviderContainer& container, QWidget* parent, QString meetingId,
                                  ExportFormat format)
{
    // Guards the parent during the fetch, before saveMeeting sets up its own guard for the time
    // the dialog is open.
    QPointer<QWidget> dialogParent(parent);
    std::optional<MeetingBundle> bundle = co_await fetchBundle(container, meetingId);
    if (!bundle)
        co_return;
    QCoro::Task<void> saving =
        saveMeeting(container, dialogParent, std::move(*bundle), format, ExportTranscript::original);
    co_await std::move(saving);
}

// Runs without suspending, so a reference to the bundle is enough here, unlike in saveMeeting.
void copyMarkdown(ProviderContainer& container, const MeetingBundle& bundle, ExportTranscript which)
{
    const VorlenL10n texts = l10n();
    QGuiApplication::clipboard()->setText(
        meetingMarkdown(meetingExportContent(bundle, which), ExportHeadings::fromCatalog(texts)));
    container.read(messageBarProvider).show(texts.copiedToClipboard());
}

QCoro::Task<void> copyMarkdownById(ProviderContainer& container, QString meetingId)
{
    std::optional<MeetingBundle> bundle = co_await fetchBundle(container, meetingId);
    // When the fetch fails the clipboard keeps its content, and fetchBundle has already shown the
    // message.
    if (bundle)
        copyMarkdown(container, *bundle, ExportTranscript::original);
}

} // namespace meeting_export

} // namespace vorlen
