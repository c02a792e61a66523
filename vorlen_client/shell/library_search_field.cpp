/*
 * Leaves the base class hint empty and sets it in the relabelling callback, which looks the text
 * up through l10n() on each run.
 */
#include "vorlen_client/shell/library_search_field.h"

#include "vorlen_client/l10n/vorlen_l10n.h"
#include "vorlen_client/widgets/language_change.h"

namespace vorlen {

LibrarySearchField::LibrarySearchField(QWidget* parent) : DesktopSearchField(QString(), parent)
{
    relabelOnLanguageChange(this, [this] { setHint(l10n().searchMeetingsExtended()); });
}

} // namespace vorlen
