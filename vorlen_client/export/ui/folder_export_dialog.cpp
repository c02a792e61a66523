/*
 * Shows a folder export from start to end in one dialog. start() opens it and launches runFlow,
 * which awaits the exporter while its progressed signal updates the label and bar, and then shows
 * either the result or the reason the listing failed. The single button is Cancel until m_finished
 * is set and Close afterwards; reject() tells the two apart by that flag. exportFolderWithDialog
 * is the way in from outside: it asks for the directory and then starts the dialog.
 */
#include "vorlen_client/export/ui/folder_export_dialog.h"

#include "vorlen_client/export/ui/export_choices.h"
#include "vorlen_client/export/ui/folder_export.h"
#include "vorlen_client/export/ui/meeting_export_actions.h"
#include "vorlen_client/framework/failure_text.h"
#include "vorlen_client/framework/owned_task.h"
#include "vorlen_client/framework/task_outcome.h"
#include "vorlen_client/l10n/vorlen_l10n.h"
#include "vorlen_client/widgets/form_column.h"

#include <QCoroTask>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace vorlen {

namespace {

// Turns a failed run into an empty result and stores the exception in `failure`, so that runFlow
// can finish the dialog in one place. `failure` is a reference into the caller's frame and must
// outlive this coroutine.
QCoro::Task<std::optional<FolderExportResult>> runCatching(FolderExport& exporter,
                                                           std::exception_ptr& failure)
{
    try {
        FolderExportResult result = co_await exporter.run();
        co_return result;
    } catch (const OwnerGone&) {
        // Passed on, not stored, because it is no listing failure to put before the person.
        throw;
    } catch (...) {
        failure = std::current_exception();
        co_return std::nullopt;
    }
}

} // namespace

// m_directory is declared before m_export, so it copies `directory` before the exporter's argument
// moves it away. Swapping the two members would leave m_directory with a moved-from string.
FolderExportDialog::FolderExportDialog(ProviderContainer& container, QString folderId, QString directory,
                                       QWidget* parent)
    : QDialog(parent), m_directory(directory),
      m_export(new FolderExport(container, std::move(folderId), std::move(directory), this))
{
    const VorlenL10n texts = l10n();
    setObjectName(QStringLiteral("folderExportDialog"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(texts.exportFolderTitle());
    setMinimumWidth(440);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 16);
    column->setSpacing(12);
    auto* heading = new QLabel(texts.exportFolderTitle());
    setThemeRole(heading, "dialogTitle");
    column->addWidget(heading);
    m_status = new QLabel;
    m_status->setObjectName(QStringLiteral("folderExportStatus"));
    m_status->setWordWrap(true);
    setThemeRole(m_status, "dialogContent");
    column->addWidget(m_status);
    m_progress = new QProgressBar;
    m_progress->setObjectName(QStringLiteral("folderExportProgress"));
    m_progress->setAccessibleName(texts.exportFolderTitle());
    m_progress->setTextVisible(false);
    column->addWidget(m_progress);
    m_failuresHeading = new QLabel(texts.exportFolderFailures());
    m_failuresHeading->setWordWrap(true);
    // The failure heading and list stay hidden until showResult has something to put in them.
    m_failuresHeading->hide();
    column->addWidget(m_failuresHeading);
    m_failures = new QListWidget;
    m_failures->setObjectName(QStringLiteral("folderExportFailures"));
    m_failures->setAccessibleName(texts.exportFolderFailures());
    m_failuresHeading->setBuddy(m_failures);
    m_failures->hide();
    column->addWidget(m_failures);

    auto* row = new QHBoxLayout;
    row->addStretch();
    m_button = new QPushButton(texts.cancel());
    m_button->setObjectName(QStringLiteral("folderExportButton"));
    m_button->setDefault(true);
    connect(m_button, &QPushButton::clicked, this, &FolderExportDialog::reject);
    row->addWidget(m_button);
    column->addLayout(row);

    // Connected before start(), so the exporter's first signal, the one that announces the
    // listing, is not missed.
    connect(m_export, &FolderExport::progressed, this, &FolderExportDialog::showProgress);
}

void FolderExportDialog::start()
{
    // open() returns at once, unlike exec(), so the export can be started right after it.
    open();
    runOwned(this, runFlow());
}

// Besides the button, Escape and the window's close control end up here, so they cancel a running
// export in the same way.
void FolderExportDialog::reject()
{
    if (m_finished) {
        QDialog::reject();
        return;
    }
    // The dialog stays until the export has stopped and says what was written.
    m_export->cancel();
    // Disabled until runFlow sets it to Close, which shows that the request was taken while the
    // current step still finishes.
    m_button->setEnabled(false);
}

QCoro::Task<void> FolderExportDialog::runFlow()
{
    std::exception_ptr failure;
    const std::optional<FolderExportResult> result =
        co_await whileAlive(this, runCatching(*m_export, failure));
    // Set before the button is enabled again, so that the next click closes the dialog instead of
    // cancelling.
    m_finished = true;
    m_button->setText(l10n().close());
    m_button->setEnabled(true);
    if (result)
        showResult(*result);
    else
        showListFailure(failureText(failure));
}

void FolderExportDialog::showProgress(int done, int total)
{
    const VorlenL10n texts = l10n();
    if (total < 0) {
        m_status->setText(texts.exportFolderListing());
        // A range of 0 to 0 makes the bar a busy indicator, as the number of meetings is not known
        // yet.
        m_progress->setRange(0, 0);
        return;
    }
    // With no meetings the maximum is still 1; a range of 0 to 0 would bring back the busy
    // indicator.
    m_progress->setRange(0, std::max(total, 1));
    m_progress->setValue(done);
    // The text names the meeting being worked on: with 2 of 5 done it says 3. The limit keeps the
    // last signal at 5, and an empty export at 0.
    m_status->setText(meeting_export::fillPlaceholders(
        texts.t(QStringLiteral("exportFolderProgress")),
        {{QStringLiteral("{done}"), QString::number(std::min(done + 1, total))},
         {QStringLiteral("{total}"), QString::number(total)}}));
}

void FolderExportDialog::showResult(const FolderExportResult& result)
{
    const VorlenL10n texts = l10n();
    m_progress->setRange(0, std::max(result.total, 1));
    // Failures fill the bar as well, so a cancelled export with 3 written and 1 failed of 10 stops
    // at 4.
    m_progress->setValue(result.written + int(result.failures.size()));
    QString text;
    // A cancel during listing can also leave a total of 0, which does not prove the folder empty;
    // that case takes the normal text plus the cancelled line.
    if (result.total == 0 && !result.cancelled)
        text = texts.exportFolderEmpty();
    else
        text = meeting_export::fillPlaceholders(
            texts.t(QStringLiteral("exportFolderDone")),
            {{QStringLiteral("{count}"), QString::number(result.written)},
             {QStringLiteral("{total}"), QString::number(result.total)},
             {QStringLiteral("{folder}"), QDir::toNativeSeparators(m_directory)}});
    if (result.cancelled)
        text += QLatin1Char('\n') + texts.exportFolderCancelled();
    m_status->setText(text);
    m_failures->clear();
    for (const FolderExportFailure& failure : result.failures)
        m_failures->addItem(failure.title + QStringLiteral(" — ") + failure.reason);
    m_failuresHeading->setVisible(!result.failures.isEmpty());
    m_failures->setVisible(!result.failures.isEmpty());
}

void FolderExportDialog::showListFailure(const QString& reason)
{
    // Leaves the busy state that listing began with; otherwise the bar would go on moving after
    // the failure.
    m_progress->setRange(0, 1);
    m_progress->setValue(0);
    m_status->setText(meeting_export::fillPlaceholders(l10n().t(QStringLiteral("exportFolderListFailed")),
                                                       {{QStringLiteral("{reason}"), reason}}));
}

QCoro::Task<void> exportFolderWithDialog(ProviderContainer& container, QWidget* parent, QString folderId)
{
    ExportChoices& choices = container.read(exportChoicesProvider);
    // The parent may be destroyed while the question is open. The pointer is then null and the
    // progress dialog opens without a parent.
    QPointer<QWidget> dialogParent(parent);
    // Named, not temporaries of the co_await: GCC 12 destroys those twice.
    const ExportPathRequest request{l10n().exportFolderChoose(), choices.startFolder(), {}};
    QCoro::Task<std::optional<QString>> asking = choices.directoryChooser()(dialogParent, request);
    const std::optional<QString> directory = co_await std::move(asking);
    if (!directory || directory->isEmpty())
        co_return;
    // Remembered before the export runs, so the choice is kept even if the export fails or is
    // cancelled.
    choices.rememberFolder(*directory);
    auto* dialog = new FolderExportDialog(container, std::move(folderId), *directory, dialogParent);
    // This coroutine ends once the dialog has started; it does not wait for the export.
    dialog->start();
}

} // namespace vorlen
