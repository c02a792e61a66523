/*
 * Turns the folders into a flat, indented list by pairing each with a lower-case path as its sort
 * key, sorting the pairs and then dropping the keys.
 */
#include "vorlen_client/screens/record/views/folder_choices.h"

#include "vorlen_client/library/folder_utils.h"

#include <algorithm>

namespace vorlen {

QList<FolderChoice> folderChoices(const QList<Folder>& folders)
{
    const FolderIndex index = folderById(folders);
    struct Keyed
    {
        QString key;
        FolderChoice choice;
    };
    QList<Keyed> keyed;
    keyed.reserve(folders.size());
    for (const Folder& folder : folders) {
        const int depth = folderDepth(folder.id, index);
        // Depth 1 gets no indent and depth 3 gets four spaces; qMax stops depth 0 from giving a
        // negative count.
        keyed.append({folderPathLabel(folder, index).toLower(),
                      {folder.id, QString(2 * qMax(0, depth - 1), u' ') + folder.name}});
    }
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const Keyed& a, const Keyed& b) { return a.key < b.key; });
    QList<FolderChoice> choices;
    choices.reserve(keyed.size());
    for (const Keyed& entry : keyed)
        choices.append(entry.choice);
    return choices;
}

} // namespace vorlen
