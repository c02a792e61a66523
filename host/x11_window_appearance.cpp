#include "host/x11_window_appearance.h"

#include "host/x11_atom.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QWidget>
#include <cstdlib>
#include <xcb/xcb.h>

namespace vorlen {

namespace {} // namespace

void X11WindowAppearance::setDarkVariant(QWidget& window, bool dark)
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return;
    xcb_connection_t* connection = x11->connection();
    const xcb_atom_t property = internAtom(connection, "_GTK_THEME_VARIANT");
    const xcb_atom_t utf8String = internAtom(connection, "UTF8_STRING");
    if (property == XCB_ATOM_NONE || utf8String == XCB_ATOM_NONE)
        return;
    const QByteArray value = dark ? QByteArrayLiteral("dark") : QByteArrayLiteral("light");
    // winId() creates the native window if it does not exist yet, so the property is there when
    // the window manager first maps it.
    const auto windowId = static_cast<xcb_window_t>(window.winId());
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, windowId, property, utf8String, 8,
                        static_cast<uint32_t>(value.size()), value.constData());
    xcb_flush(connection);
}

} // namespace vorlen
