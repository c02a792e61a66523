#pragma once

#include <QCoro/QCoroFwd>
#include <QList>
#include <QObject>
#include <QString>

namespace vorlen {

class ProviderContainer;

// A meeting a folder export could not write, and why.
struct FolderExportFailure
{
    QString title;
    QString reason;
};

struct FolderExportResult
{
    int total = 0;
    int written = 0;
    QList<FolderExportFailure> failures;
    bool cancelled = false;
};

// Writes every ready meeting of a folder and of its subfolders as Markdown into a directory:
// the folder's own meetings at its top, each subfolder as a directory of the same (safe) name.
// Bundles are fetched one at a time; a meeting that fails to fetch or to write is listed and the
// rest go on. Meetings of the same name in one directory are told apart by " (2)", " (3)", ...
class FolderExport : public QObject
{
    Q_OBJECT

public:
    FolderExport(ProviderContainer& container, QString folderId, QString directory,
                 QObject* parent = nullptr);

    // Listing the folders and meetings fails as a whole (the failure reaches the caller);
    // everything after that is counted in the result.
    QCoro::Task<FolderExportResult> run();
    // No bundle is asked for after this; the one being fetched is still written.
    void cancel();
    bool isCancelled() const { return m_cancelled; }

signals:
    // `total` is -1 while the meetings are being listed.
    void progressed(int done, int total);

private:
    ProviderContainer& m_container;
    QString m_folderId;
    QString m_directory;
    bool m_cancelled = false;
};

} // namespace vorlen
