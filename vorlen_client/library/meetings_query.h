#pragma once

#include "vorlen_models/sort_mode.h"

#include <QString>
#include <cstddef>
#include <optional>

namespace vorlen {

// The key of one meeting list.
struct MeetingsQuery
{
    std::optional<QString> folderId;
    SortMode sort = SortMode::date;
    std::optional<QString> query; // never empty
    bool trashed = false;

    // The home screen's rule: the trash id gives no folder and trashed; the search text
    // trimmed, none when empty.
    static MeetingsQuery forSelection(const std::optional<QString>& selectedFolderId, SortMode sort,
                                      const QString& searchText);

    friend bool operator==(const MeetingsQuery&, const MeetingsQuery&) = default;
    friend bool operator<(const MeetingsQuery& a, const MeetingsQuery& b);
};

size_t qHash(const MeetingsQuery& query, size_t seed = 0);

} // namespace vorlen
