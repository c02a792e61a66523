/*
 * Picks the appearance implementation from the platform name Qt reports, with the null one as
 * fallback.
 */
#include "host/window_appearance.h"

#include "host/null_window_appearance.h"

#include <QGuiApplication>
#include <QString>

#ifdef VORLEN_HAVE_XCB
#include "host/x11_window_appearance.h"
#endif

namespace vorlen {

WindowAppearance& WindowAppearance::forCurrentPlatform()
{
#ifdef VORLEN_HAVE_XCB
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        // Built on first use, then shared by later calls.
        static X11WindowAppearance x11;
        return x11;
    }
#endif
    static NullWindowAppearance none;
    return none;
}

} // namespace vorlen
