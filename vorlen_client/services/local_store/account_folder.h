#pragma once

#include <QString>

namespace vorlen {

// Where an account's local data lives under `root`: a folder named by a digest of the user id,
// so that nothing in its name tells who the account is and it is always one plain file-name
// component, whatever the server uses as ids.
QString accountFolderPath(const QString& root, const QString& userId);
// Creates the folder (and its parents) readable by this user only; false when it cannot.
bool makeAccountFolder(const QString& path);

} // namespace vorlen
