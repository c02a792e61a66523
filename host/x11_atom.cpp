/*
 * Turns a name into an X11 atom in one blocking round trip per call, with nothing cached.
 */
#include "host/x11_atom.h"

#include <cstdlib>
#include <cstring>

namespace vorlen {

xcb_atom_t internAtom(xcb_connection_t* connection, const char* name)
{
    // The 0 makes the server create a missing atom.
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    if (!reply)
        return XCB_ATOM_NONE;
    const xcb_atom_t atom = reply->atom;
    std::free(reply);
    return atom;
}

} // namespace vorlen
