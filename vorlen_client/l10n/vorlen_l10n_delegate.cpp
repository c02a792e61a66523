/*
 * Accepts a locale by its language alone and leaves picking the texts to VorlenL10n::of, which
 * load calls without consulting isSupported.
 */
#include "vorlen_client/l10n/vorlen_l10n_delegate.h"

#include "vorlen_client/l10n/vorlen_l10n.h"

#include <QLocale>

namespace vorlen {

bool VorlenL10nDelegate::isSupported(const QLocale& locale)
{
    return locale.language() == QLocale::English || locale.language() == QLocale::Swedish;
}

VorlenL10n VorlenL10nDelegate::load(const QLocale& locale)
{
    return VorlenL10n::of(locale);
}

} // namespace vorlen
