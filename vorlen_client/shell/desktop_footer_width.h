#pragma once

namespace vorlen {

// How a floating footer is laid out: at its own width, centred, or across the page in an
// island panel.
enum class DesktopFooterWidth { compact, stretch };

} // namespace vorlen
