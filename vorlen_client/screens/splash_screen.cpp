/*
 * Centres a logo on a page whose colours are taken straight from the dark palette, so the current
 * theme plays no part.
 */
#include "vorlen_client/screens/splash_screen.h"

#include "vorlen_client/theme/vorlen_colors.h"
#include "vorlen_client/widgets/vorlen_logo.h"

#include <QVBoxLayout>

namespace vorlen {

SplashScreen::SplashScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("splashScreen"));
    // Lets a plain QWidget subclass paint its style sheet background.
    setAttribute(Qt::WA_StyledBackground);
    const VorlenColors dark = VorlenColors::dark();
    setStyleSheet(QStringLiteral("#splashScreen { background: %1; }").arg(dark.background().name()));
    auto* logo = new VorlenLogo(72);
    logo->setColor(dark.textPrimary());
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(logo, 0, Qt::AlignCenter);
}

} // namespace vorlen
