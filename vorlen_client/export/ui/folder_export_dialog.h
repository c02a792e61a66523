#pragma once

#include <QCoro/QCoroFwd>
#include <QDialog>

class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;

namespace vorlen {

class FolderExport;
class ProviderContainer;
struct FolderExportResult;

// The progress of a folder export, its Cancel, and at the end how many were written and which
// meetings could not be fetched. Closing the dialog while it runs cancels the export.
class FolderExportDialog : public QDialog
{
public:
    FolderExportDialog(ProviderContainer& container, QString folderId, QString directory,
                       QWidget* parent = nullptr);

    FolderExport& exporter() const { return *m_export; }
    bool isFinished() const { return m_finished; }
    QLabel* status() const { return m_status; }
    QProgressBar* progress() const { return m_progress; }
    QListWidget* failures() const { return m_failures; }
    QPushButton* button() const { return m_button; }

    // Starts the export; the dialog shows itself.
    void start();

protected:
    void reject() override;

private:
    QCoro::Task<void> runFlow();
    void showProgress(int done, int total);
    void showResult(const FolderExportResult& result);
    void showListFailure(const QString& reason);

    QString m_directory;
    FolderExport* m_export;
    bool m_finished = false;
    QLabel* m_status;
    QProgressBar* m_progress;
    QLabel* m_failuresHeading;
    QListWidget* m_failures;
    QPushButton* m_button;
};

// Asks for the directory (starting in the last export folder), then runs the export in a
// FolderExportDialog over the parent; nothing happens when the person dismisses the question.
QCoro::Task<void> exportFolderWithDialog(ProviderContainer& container, QWidget* parent, QString folderId);

} // namespace vorlen
