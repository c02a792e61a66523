#pragma once

#include "vorlen_client/library/meetings_view_mode.h"
#include "vorlen_models/folder.h"
#include "vorlen_models/meeting.h"

#include <QList>

namespace vorlen {

// What a meeting list shows; the host hands a new value on every refetch.
struct MeetingListData
{
    QList<Meeting> meetings;
    // Only to name each meeting's folder.
    QList<Folder> folders;
    MeetingsViewMode viewMode = MeetingsViewMode::list;
    bool showFolderName = false;
    // The trash: its own empty text and menu.
    bool isTrash = false;
};

} // namespace vorlen
