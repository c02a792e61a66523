#include "host/window_activation.h"

#ifdef VORLEN_HAVE_XCB
#include "host/x11_atom.h"
#endif

#include <QGuiApplication>
#include <QWidget>
#include <algorithm>

#ifdef VORLEN_HAVE_XCB
#include <cstring>
#include <xcb/xcb.h>
#endif

namespace vorlen {

namespace {

bool isPlainToken(const QByteArray& token)
{
    return !token.isEmpty() &&
           std::all_of(token.begin(), token.end(), [](char c) { return c > 0x20 && c < 0x7f; });
}

#ifdef VORLEN_HAVE_XCB
void sendToRoot(xcb_connection_t* connection, xcb_window_t root, const xcb_client_message_event_t& event)
{
    xcb_send_event(connection, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT |
                       XCB_EVENT_MASK_PROPERTY_CHANGE,
                   reinterpret_cast<const char*>(&event));
}

// The freedesktop startup-notification "remove" message, which ends the launcher's busy
// feedback, and _NET_ACTIVE_WINDOW with the launch's time, which lets the window manager's
// focus-stealing rules see a request the user made.
void activateOnX11(QWidget& window, const QByteArray& token)
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return;
    xcb_connection_t* connection = x11->connection();
    const xcb_setup_t* setup = xcb_get_setup(connection);
    const xcb_screen_iterator_t screens = xcb_setup_roots_iterator(setup);
    if (!screens.rem)
        return;
    const xcb_window_t root = screens.data->root;
    const auto windowId = static_cast<xcb_window_t>(window.winId());

    const xcb_atom_t begin = internAtom(connection, "_NET_STARTUP_INFO_BEGIN");
    const xcb_atom_t more = internAtom(connection, "_NET_STARTUP_INFO");
    if (begin != XCB_ATOM_NONE && more != XCB_ATOM_NONE) {
        // A plain token needs no quoting; the message ends with its NUL.
        QByteArray message = QByteArrayLiteral("remove: ID=") + token;
        message.append('\0');
        for (qsizetype offset = 0; offset < message.size(); offset += 20) {
            xcb_client_message_event_t event{};
            event.response_type = XCB_CLIENT_MESSAGE;
            event.format = 8;
            event.window = windowId;
            event.type = offset == 0 ? begin : more;
            std::memcpy(event.data.data8, message.constData() + offset,
                        std::size_t(std::min<qsizetype>(20, message.size() - offset)));
            sendToRoot(connection, root, event);
        }
    }
    const xcb_atom_t active = internAtom(connection, "_NET_ACTIVE_WINDOW");
    if (active != XCB_ATOM_NONE) {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = windowId;
        event.type = active;
        event.data.data32[0] = 1; // from an application
        event.data.data32[1] = startupIdTime(token);
        sendToRoot(connection, root, event);
    }
    xcb_flush(connection);
}
#endif

} // namespace

quint32 startupIdTime(const QByteArray& token)
{
    const qsizetype at = token.lastIndexOf("_TIME");
    if (at < 0)
        return 0;
    const QByteArray digits = token.sliced(at + 5);
    if (digits.isEmpty() ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return 0;
    bool ok = false;
    const quint32 time = digits.toUInt(&ok);
    return ok ? time : 0;
}

void activateForLaterStart(QWidget& window, const QByteArray& token)
{
    window.setWindowState((window.windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window.show();
    window.raise();
    // Qt 6.4 takes a Wayland token only from the environment, and consumes it as the window asks
    // for the focus: set here, on the window's own thread, just before that request.
    if (isPlainToken(token) && QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        qputenv("XDG_ACTIVATION_TOKEN", token);
    window.activateWindow();
#ifdef VORLEN_HAVE_XCB
    if (isPlainToken(token) && QGuiApplication::platformName() == QLatin1String("xcb"))
        activateOnX11(window, token);
#else
    Q_UNUSED(token)
#endif
}

} // namespace vorlen
