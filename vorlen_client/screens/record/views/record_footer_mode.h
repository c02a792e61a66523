#pragma once

namespace vorlen {

// What the recording footer shows: the start control, the running recording, or the finishing.
enum class RecordFooterMode {
    idle,
    recording,
    processing,
};

} // namespace vorlen
