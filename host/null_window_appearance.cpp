/*
 * Ignores the request for dark decorations and leaves the window untouched.
 */
#include "host/null_window_appearance.h"

namespace vorlen {

void NullWindowAppearance::setDarkVariant(QWidget&, bool) {}

} // namespace vorlen
