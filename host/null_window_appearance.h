#pragma once

#include "host/window_appearance.h"

namespace vorlen {

// For windowing systems without a way to ask for dark decorations (Wayland's core protocols,
// offscreen): the window's own colours are all there is.
class NullWindowAppearance : public WindowAppearance
{
public:
    void setDarkVariant(QWidget& window, bool dark) override;
};

} // namespace vorlen
