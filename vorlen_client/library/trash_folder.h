#pragma once

#include <QString>
#include <optional>

namespace vorlen {

// The id held as the selected folder while the trash is shown; never sent to the server.
QString trashFolderId();
bool isTrashFolder(const std::optional<QString>& folderId);

} // namespace vorlen
