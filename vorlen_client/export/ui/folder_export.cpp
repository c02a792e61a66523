/*
 * Exports a folder tree in three passes: it lists the folders and gives each a directory, collects
 * the ready meetings of each folder, then fetches and writes those meetings one by one. The first
 * two passes let failures out to the caller; the last turns a failed fetch or write into an entry
 * of the result. cancel() only sets a flag, which run() checks before each listing and each fetch,
 * so a request already under way finishes first.
 */
#include "vorlen_client/export/ui/folder_export.h"

#include "vorlen_api_client/vorlen_api_client.h"
#include "vorlen_client/export/export_file.h"
#include "vorlen_client/export/export_headings.h"
#include "vorlen_client/export/meeting_export_content.h"
#include "vorlen_client/export/text_writers.h"
#include "vorlen_client/framework/failure_text.h"
#include "vorlen_client/framework/owned_task.h"
#include "vorlen_client/l10n/vorlen_l10n.h"
#include "vorlen_client/library/folder_utils.h"
#include "vorlen_client/providers/api_client_provider.h"
#include "vorlen_models/folder.h"
#include "vorlen_models/meeting.h"
#include "vorlen_models/meeting_bundle.h"
#include "vorlen_models/sort_mode.h"

#include <QCoroTask>
#include <QDir>
#include <QSet>

namespace vorlen {

namespace {

// A ready meeting with the directory its file goes to, settled during listing so that the writing
// loop no longer needs the tree.
struct PendingMeeting
{
    Meeting meeting;
    QString directory;
};

// A file name not yet taken in the directory, by this export or before it.
QString freeName(const QString& directory, const QString& stem, QSet<QString>& taken)
{
    const QString suffix = QStringLiteral(".md");
    for (int n = 1;; ++n) {
        // The first try is the bare stem, so a second "Standup" becomes "Standup (2)". The number
        // is added before safeFileName runs, so the finished variant is what gets made safe.
        const QString variant = n == 1 ? stem : stem + QStringLiteral(" (%1)").arg(n);
        const QString name = safeFileName(variant, suffix, stem);
        const QString path = QDir(directory).filePath(name);
        if (!taken.contains(path) && !QFileInfo::exists(path)) {
            // The path is reserved before the file is written, so a later meeting does not get it
            // even if this write fails.
            taken.insert(path);
            return path;
        }
    }
}

// Holds either the bundle or the exception that prevented it, so a caller tests `bundle` first.
struct Fetched
{
    std::optional<MeetingBundle> bundle;
    std::exception_ptr failure;
};

// In a coroutine of its own: GCC 12 mishandles co_await inside try blocks of longer ones.
QCoro::Task<Fetched> fetch(ProviderContainer& container, QString meetingId)
{
    try {
        MeetingBundle bundle = co_await apiClient(container).getMeeting(meetingId);
        co_return Fetched{std::move(bundle), nullptr};
    } catch (...) {
        // The exception becomes a value here, which lets run() list this meeting as failed and go
        // on with the next.
        co_return Fetched{std::nullopt, std::current_exception()};
    }
}

} // namespace

FolderExport::FolderExport(ProviderContainer& container, QString folderId, QString directory, QObject* parent)
    : QObject(parent), m_container(container), m_folderId(std::move(folderId)),
      m_directory(std::move(directory))
{}

void FolderExport::cancel()
{
    m_cancelled = true;
}

QCoro::Task<FolderExportResult> FolderExport::run()
{
    const VorlenL10n texts = l10n();
    const ExportHeadings headings = ExportHeadings::fromCatalog(texts);
    emit progressed(0, -1);
    VorlenApiClient& api = apiClient(m_container);
    const QList<Folder> folders = co_await whileAlive(this, api.listFolders());

    // The folder and its subfolders, each with the directory it is written to.
    QList<std::pair<QString, QString>> tree{{m_folderId, m_directory}};
    // Guards against folders that refer to each other in a circle; without it the loop below would
    // keep adding them and not end.
    QSet<QString> seen{m_folderId};
    // The list grows while it is walked, breadth first. An index stays valid when append() moves
    // the elements, and the pair is copied out of the list for the same reason.
    for (qsizetype i = 0; i < tree.size(); ++i) {
        const auto [parentId, parentDirectory] = tree[i];
        for (const Folder& child : folderChildren(folders, parentId)) {
            if (seen.contains(child.id))
                continue;
            seen.insert(child.id);
            // Two subfolders of the same name share a directory rather than lose one.
            const QString name = safeFileName(child.name, {}, texts.untitledMeeting());
            // Paths nest along the tree: for target "/out", a folder "A" holding "B" gives
            // "/out/A" and "/out/A/B".
            tree.append({child.id, QDir(parentDirectory).filePath(name)});
        }
    }

    QList<PendingMeeting> pending;
    for (const auto& [folderId, directory] : tree) {
        // cancel() can run while an await is pending. Stopping here keeps what was listed so far
        // as the total, and the writing loop then ends before its first fetch.
        if (m_cancelled)
            break;
        const QList<Meeting> meetings =
            co_await whileAlive(this, api.listMeetings(false, folderId, std::nullopt, SortMode::date));
        for (const Meeting& meeting : meetings)
            if (meeting.status == MeetingStatus::ready)
                pending.append({meeting, directory});
    }

    FolderExportResult result;
    result.total = int(pending.size());
    emit progressed(0, result.total);
    QSet<QString> taken;
    int done = 0;
    for (const PendingMeeting& item : pending) {
        if (m_cancelled)
            break;
        // This name is only for the failure list, as it must be known even when the fetch fails;
        // the file is named after the fetched content.
        const QString title =
            item.meeting.displayName.trimmed().isEmpty() ? item.meeting.title : item.meeting.displayName;
        const Fetched fetched = co_await whileAlive(this, fetch(m_container, item.meeting.id));
        if (!fetched.bundle) {
            result.failures.append({title, failureText(fetched.failure)});
        } else {
            const MeetingExportContent content = meetingExportContent(*fetched.bundle);
            const QString stem = content.title.isEmpty() ? texts.untitledMeeting() : content.title;
            try {
                // mkpath also creates missing parents and succeeds if the directory exists. It is
                // called per meeting, so a folder without ready meetings leaves no empty
                // directory.
                if (!QDir().mkpath(item.directory))
                    throw ExportFileError(texts.exportFolderNoDirectory());
                writeExportFile(freeName(item.directory, stem, taken),
                                meetingMarkdown(content, headings).toUtf8());
                ++result.written;
            } catch (const ExportFileError& error) {
                result.failures.append({title, QString::fromStdString(error.what())});
            }
        }
        ++done;
        // Failed meetings count as done too, so the progress reaches the total unless the export
        // is cancelled.
        emit progressed(done, result.total);
    }
    result.cancelled = m_cancelled;
    co_return result;
}

} // namespace vorlen
