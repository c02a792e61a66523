#pragma once

#include <QByteArray>

class QWidget;

namespace vorlen {

// Brings the window to the front for a later start of the app, with the token the desktop gave
// that start (Wayland's activation token or X11's startup id). The token goes to the desktop
// directly where the platform allows it (X11: the startup sequence ends, and the activation
// carries the token's time); it is never written into the environment, which other threads of
// this process read at any moment. A token that is not plain printable text is not used.
void activateForLaterStart(QWidget& window, const QByteArray& token);

// The user's time of the launch that a startup id names ("..._TIME<n>"), or 0 when it names none.
quint32 startupIdTime(const QByteArray& token);

} // namespace vorlen
