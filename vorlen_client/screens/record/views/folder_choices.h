#pragma once

#include <QList>
#include <QString>

namespace vorlen {

struct Folder;

// One entry of the recording screen's folder drop-down below "No folder".
struct FolderChoice
{
    QString id;
    // Two spaces per level below the top, then the folder's name.
    QString text;

    friend bool operator==(const FolderChoice&, const FolderChoice&) = default;
};

// Every folder, ordered by its path label compared in lower case (equal labels keep the list's
// order), indented by its depth.
QList<FolderChoice> folderChoices(const QList<Folder>& folders);

} // namespace vorlen
