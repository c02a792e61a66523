#pragma once

#include <xcb/xcb.h>

namespace vorlen {

// The X11 atom of `name`, asked of the server and waited for; XCB_ATOM_NONE when it failed.
xcb_atom_t internAtom(xcb_connection_t* connection, const char* name);

} // namespace vorlen
