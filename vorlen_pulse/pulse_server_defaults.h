#pragma once

#include <QString>

namespace vorlen {

// The sound server's default devices by name; empty names when no server answers within a second.
// Qt's notion of the default input ignores PulseAudio's, and PipeWire's PulseAudio server resolves
// "@DEFAULT_MONITOR@" to the default source rather than the default sink's monitor, so both are
// asked for by name.
struct PulseServerDefaults
{
    QString sourceName;
    QString sinkName;
};

PulseServerDefaults pulseServerDefaults();

} // namespace vorlen
