/*
 * Builds the key of a meeting list from the home screen's selection and gives it an order and a
 * hash. Both cover the same four fields as the equality, so a new field must be added to both.
 */
#include "vorlen_client/library/meetings_query.h"

#include "vorlen_client/library/trash_folder.h"

#include <QHashFunctions>
#include <tuple>

namespace vorlen {

namespace {

size_t hashOptional(const std::optional<QString>& text, size_t seed)
{
    // The flag keeps an absent text apart from a present but empty one.
    return text ? qHashMulti(seed, true, *text) : qHashMulti(seed, false);
}

} // namespace

MeetingsQuery MeetingsQuery::forSelection(const std::optional<QString>& selectedFolderId, SortMode sort,
                                          const QString& searchText)
{
    MeetingsQuery result;
    if (isTrashFolder(selectedFolderId)) {
        result.trashed = true;
    } else {
        result.folderId = selectedFolderId;
    }
    result.sort = sort;
    const QString trimmed = searchText.trimmed();
    // "  plan " and "plan" thus share one key, and blanks alone mean no search.
    if (!trimmed.isEmpty())
        result.query = trimmed;
    return result;
}

bool operator<(const MeetingsQuery& a, const MeetingsQuery& b)
{
    return std::tie(a.folderId, a.sort, a.query, a.trashed) <
           std::tie(b.folderId, b.sort, b.query, b.trashed);
}

size_t qHash(const MeetingsQuery& query, size_t seed)
{
    seed = hashOptional(query.folderId, seed);
    seed = hashOptional(query.query, seed);
    return qHashMulti(seed, static_cast<int>(query.sort), query.trashed);
}

} // namespace vorlen
