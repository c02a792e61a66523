#pragma once

#include "host/window_appearance.h"

namespace vorlen {

// X11: sets the window property _GTK_THEME_VARIANT to "dark" or "light", which GNOME's,
// KDE's and most GTK-aware window managers read to pick the title bar's colours.
class X11WindowAppearance : public WindowAppearance
{
public:
    void setDarkVariant(QWidget& window, bool dark) override;
};

} // namespace vorlen
