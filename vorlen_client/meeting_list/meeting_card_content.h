#pragma once

#include "vorlen_client/library/folder_utils.h"
#include "vorlen_client/meeting_list/meeting_chip.h"
#include "vorlen_models/meeting_status.h"

#include <QColor>
#include <QList>
#include <QString>
#include <optional>

class QDateTime;

namespace vorlen {

struct Meeting;
class VorlenColors;
class VorlenL10n;

// What the meeting cards show, as plain values: the painters only place these.

inline constexpr int compactTopicChips = 2;
inline constexpr int fullTopicChips = 4;

// The meeting's own title when it says more than its name: not empty, not the name itself,
// and not the placeholder title in either language.
std::optional<QString> summaryTitle(const Meeting& meeting);

QColor statusChipColor(MeetingStatus status, const VorlenColors& colors);

// None when the meeting has no folder or its folder is not among the known ones.
std::optional<QString> folderName(const Meeting& meeting, const FolderIndex& folders);

// The facts under a list row's name: date, duration, language, folder (when asked for and
// known), updated age, joined by " · ".
QString meetingListFacts(const Meeting& meeting, const std::optional<QString>& folder, bool showFolderName,
                         const VorlenL10n& texts, const QDateTime& now);
// The shorter facts of a grid tile: date, language and the folder when asked for and known.
QString meetingGridFacts(const Meeting& meeting, const std::optional<QString>& folder, bool showFolderName,
                         const VorlenL10n& texts, const QDateTime& now);

// The status chip (unless ready), then the first topics: 2 in the compact form, 4 otherwise.
QList<MeetingChip> meetingMetaChipList(const Meeting& meeting, bool compact, const VorlenColors& colors,
                                       const VorlenL10n& texts);

// A list row shows its chips only when there is something to say beyond "ready".
bool listCardShowsChips(const Meeting& meeting);

} // namespace vorlen
