/*
 * Works out the words above the meeting list: the title from the selected folder id and the
 * folders loaded so far, the count line from the display language that l10n() gives.
 */
#include "vorlen_client/screens/home/home_header_texts.h"

#include "vorlen_client/l10n/vorlen_l10n.h"
#include "vorlen_models/folder.h"

namespace vorlen {

QString meetingsListTitle(const std::optional<QString>& selectedFolderId, const QList<Folder>& folders,
                          const VorlenL10n& texts)
{
    if (!selectedFolderId)
        return QStringLiteral("All Meetings");
    for (const Folder& folder : folders) {
        if (folder.id == *selectedFolderId)
            return folder.name;
    }
    return texts.meetings();
}

QString meetingsListSubtitle(qsizetype count)
{
    return l10n().meetingCount(count);
}

} // namespace vorlen
