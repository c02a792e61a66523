#pragma once

#include <QString>

namespace vorlen {

// The name of PulseAudio's default source, or an empty string when no server answers within a
// second. Qt's own notion of the default input ignores it.
QString pulseDefaultSourceName();

} // namespace vorlen
