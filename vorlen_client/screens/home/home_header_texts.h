#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace vorlen {

struct Folder;
class VorlenL10n;

// The list header's title: "All Meetings" (in every language) without a selection, the
// selected folder's name, or "Meetings" when no folder has that id (the trash, a deleted folder).
QString meetingsListTitle(const std::optional<QString>& selectedFolderId, const QList<Folder>& folders,
                          const VorlenL10n& texts);
// "1 meeting", otherwise the number and " meetings", in the display language.
QString meetingsListSubtitle(qsizetype count);

} // namespace vorlen
