/*
 * Supplies the default choosers that ask for an export's target with Qt's file dialog, and the
 * folder such a dialog should start in. Both choosers build their dialog through exportDialog and
 * hand it to openForAnswer with a lambda that reads the selection. The start folder comes from
 * LastExportFolder, with fallbacks when that folder cannot be used.
 */
#include "vorlen_client/export/ui/export_choices.h"

#include "vorlen_client/export/ui/last_export_folder.h"
#include "vorlen_client/widgets/dialog_finished.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

namespace vorlen {

namespace {

// The dialog deletes itself when closed, so callers take the selection inside the lambda given to
// openForAnswer and do not touch the pointer after that.
QFileDialog* exportDialog(QWidget* parent, const ExportPathRequest& request)
{
    auto* dialog = new QFileDialog(parent, request.title);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setObjectName(QStringLiteral("exportFileDialog"));
    return dialog;
}

QCoro::Task<std::optional<QString>> askForFile(QWidget* parent, ExportPathRequest request)
{
    QFileDialog* dialog = exportDialog(parent, request);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilter(request.filter);
    const QFileInfo proposed(request.proposedPath);
    dialog->setDirectory(proposed.absolutePath());
    dialog->selectFile(proposed.fileName());
    // Qt appends this to a name typed without a suffix: with "Standup.md" proposed, typing "Notes"
    // gives "Notes.md".
    dialog->setDefaultSuffix(proposed.suffix());
    return openForAnswer<QString>(dialog, [](QFileDialog& done) {
        const QStringList files = done.selectedFiles();
        return files.isEmpty() ? QString() : files.front();
    });
}

QCoro::Task<std::optional<QString>> askForDirectory(QWidget* parent, ExportPathRequest request)
{
    QFileDialog* dialog = exportDialog(parent, request);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    dialog->setDirectory(request.proposedPath);
    return openForAnswer<QString>(dialog, [](QFileDialog& done) {
        const QStringList files = done.selectedFiles();
        return files.isEmpty() ? QString() : files.front();
    });
}

} // namespace

ExportChoices::ExportChoices(QSettings* settings)
    : m_chooseFile(askForFile), m_chooseDirectory(askForDirectory),
      m_lastFolder(new LastExportFolder(settings, this))
{}

ExportChoices::~ExportChoices() = default;

QString ExportChoices::startFolder() const
{
    const QString last = m_lastFolder->folder();
    // The remembered folder may have been removed since, or its drive unplugged, so it is checked
    // at each call.
    if (!last.isEmpty() && QFileInfo(last).isDir())
        return last;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return documents.isEmpty() ? QDir::homePath() : documents;
}

void ExportChoices::rememberFolder(const QString& folder)
{
    m_lastFolder->setFolder(folder);
}

} // namespace vorlen
