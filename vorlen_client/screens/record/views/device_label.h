#pragma once

#include <QString>

namespace vorlen {

struct AudioInputDevice;

// The device's label trimmed, or "Default microphone" when that leaves nothing.
QString deviceLabel(const AudioInputDevice& device);

} // namespace vorlen
