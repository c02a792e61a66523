#pragma once

#include <QCoro/QCoroFwd>
#include <QString>
#include <functional>
#include <optional>

namespace vorlen {

struct Meeting;
enum class ExportFormat;

// What a meeting list hands to its host. The menu waits for the awaited ones to finish before
// it takes the next choice; their failures are the host's to report.
struct MeetingListActions
{
    std::function<void(const Meeting&)> onOpen;
    std::function<QCoro::Task<void>(const Meeting&, const QString&)> onRename;
    // The list only ever passes none: "Move to all meetings".
    std::function<QCoro::Task<void>(const Meeting&, const std::optional<QString>&)> onMove;
    std::function<QCoro::Task<void>(const Meeting&)> onDelete;
    // Empty when the list offers no restore.
    std::function<QCoro::Task<void>(const Meeting&)> onRestore;
    // Empty when the list offers no export; offered for ready meetings only.
    std::function<QCoro::Task<void>(const Meeting&, ExportFormat)> onExport;
    std::function<QCoro::Task<void>(const Meeting&)> onCopyMarkdown;
};

} // namespace vorlen
