#pragma once

namespace vorlen {

// The places the primary navigation leads to.
enum class DesktopNavDestination { home, meetings, teams };

} // namespace vorlen
