#pragma once

#include <memory>

class QWidget;

namespace vorlen {

// Tells the desktop whether a window wants its dark or light decorations, so that the title bar
// drawn by the window manager can follow the app's theme. One implementation per windowing
// system; where the system has no such notion, the implementation does nothing.
class WindowAppearance
{
public:
    virtual ~WindowAppearance() = default;

    virtual void setDarkVariant(QWidget& window, bool dark) = 0;

    // The implementation for the windowing system the application runs on.
    static WindowAppearance& forCurrentPlatform();
};

} // namespace vorlen
