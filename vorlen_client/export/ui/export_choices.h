#pragma once

#include "vorlen_client/framework/provider_container.h"
#include "vorlen_client/framework/provider_node.h"

#include <QCoro/QCoroFwd>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QSettings;
class QWidget;

namespace vorlen {

class LastExportFolder;

// What an export asks of the person: where to save one file, which directory to fill.
struct ExportPathRequest
{
    QString title;
    // The proposed file (its folder and name), or the directory to start in.
    QString proposedPath;
    // A file dialog's name filter ("Markdown (*.md)"); empty when a directory is asked for.
    QString filter;
};

// Asks and gives the chosen path; none when the person dismissed the dialog.
using ExportPathChooser =
    std::function<QCoro::Task<std::optional<QString>>(QWidget* parent, ExportPathRequest request)>;

// The app's file and directory dialogs for exports, and the folder they last saved to. Tests put
// choosers of their own in, so that no dialog waits for a person.
class ExportChoices : public ProviderNode
{
public:
    // Without settings, the application's store.
    explicit ExportChoices(QSettings* settings = nullptr);
    ~ExportChoices() override;

    void setFileChooser(ExportPathChooser chooser) { m_chooseFile = std::move(chooser); }
    void setDirectoryChooser(ExportPathChooser chooser) { m_chooseDirectory = std::move(chooser); }
    const ExportPathChooser& fileChooser() const { return m_chooseFile; }
    const ExportPathChooser& directoryChooser() const { return m_chooseDirectory; }

    // The folder of the last export, while it still exists; else the Documents folder.
    QString startFolder() const;
    // Remembered between runs.
    void rememberFolder(const QString& folder);

private:
    ExportPathChooser m_chooseFile;
    ExportPathChooser m_chooseDirectory;
    LastExportFolder* m_lastFolder;
};

inline const ProviderDefinition<ExportChoices> exportChoicesProvider{
    [](ProviderContainer&) { return std::make_unique<ExportChoices>(); }};

} // namespace vorlen
