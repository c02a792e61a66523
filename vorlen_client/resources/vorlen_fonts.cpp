/*
 * Loads the embedded fonts on the first call and returns the remembered result on later ones, so a
 * failed load is not tried again.
 */
#include "vorlen_client/resources/vorlen_fonts.h"

#include <QFontDatabase>
#include <QString>

// Pulls the font and logo resources into whatever links this static library.
static void initVorlenFontResources()
{
    // Q_INIT_RESOURCE cannot be used inside a namespace, so this function stays at global scope.
    Q_INIT_RESOURCE(vorlen_fonts);
    Q_INIT_RESOURCE(logo);
}

namespace vorlen {

bool registerVorlenFonts()
{
    static const bool registered = [] {
        initVorlenFontResources();
        bool ok = true;
        for (const char* file : {"Inter-Regular.otf", "Inter-Medium.otf", "Inter-SemiBold.otf",
                                 "Inter-Bold.otf", "MaterialIcons-Regular.ttf"}) {
            // The load stands left of && so that it runs even after a failure: if the second file
            // gives -1, the other three are still loaded.
            ok = QFontDatabase::addApplicationFont(QStringLiteral(":/vorlen/fonts/") + QLatin1String(file)) >=
                     0 &&
                 ok;
        }
        return ok;
    }();
    return registered;
}

} // namespace vorlen
