#pragma once

class QLocale;

namespace vorlen {

class VorlenL10n;

// How the app's localization machinery loads the catalog.
class VorlenL10nDelegate
{
public:
    // True for English and Swedish, whatever the country.
    static bool isSupported(const QLocale& locale);
    static VorlenL10n load(const QLocale& locale);
    static bool shouldReload() { return false; }
};

} // namespace vorlen
