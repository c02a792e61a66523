/*
 * Publishes the wanted title bar variant as a text property on the native X11 window, over the
 * connection Qt already holds. Both atoms are looked up on each call, and if the connection or
 * either atom is unavailable the window is left as it was.
 */
#include "host/x11_window_appearance.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QWidget>
#include <cstdlib>
#include <xcb/xcb.h>

namespace vorlen {

namespace {

xcb_atom_t internAtom(xcb_connection_t* connection, const QByteArray& name)
{
    // The 0 asks the server to create the atom if no client has done so yet.
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 0, static_cast<uint16_t>(name.size()), name.constData());
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    if (!reply)
        return XCB_ATOM_NONE;
    const xcb_atom_t atom = reply->atom;
    // xcb allocates replies with malloc and leaves freeing them to the caller.
    std::free(reply);
    return atom;
}

} // namespace

void X11WindowAppearance::setDarkVariant(QWidget& window, bool dark)
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return;
    xcb_connection_t* connection = x11->connection();
    const xcb_atom_t property = internAtom(connection, QByteArrayLiteral("_GTK_THEME_VARIANT"));
    const xcb_atom_t utf8String = internAtom(connection, QByteArrayLiteral("UTF8_STRING"));
    if (property == XCB_ATOM_NONE || utf8String == XCB_ATOM_NONE)
        return;
    const QByteArray value = dark ? QByteArrayLiteral("dark") : QByteArrayLiteral("light");
    // winId() creates the native window if it does not exist yet, so the property is there when
    // the window manager first maps it.
    const auto windowId = static_cast<xcb_window_t>(window.winId());
    // Format 8 means the length counts bytes: 4 for "dark", 5 for "light", without a terminating
    // zero.
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, windowId, property, utf8String, 8,
                        static_cast<uint32_t>(value.size()), value.constData());
    xcb_flush(connection);
}

} // namespace vorlen
