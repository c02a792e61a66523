/*
 * Holds the one id that marks the trash as selected; no selection is not trash.
 */
#include "vorlen_client/library/trash_folder.h"

namespace vorlen {

QString trashFolderId()
{
    return QStringLiteral("__trash__");
}

bool isTrashFolder(const std::optional<QString>& folderId)
{
    return folderId && *folderId == trashFolderId();
}

} // namespace vorlen
