#pragma once

namespace vorlen {

// Where the recording screen is. One value instead of a flag each, so that no two can disagree.
enum class RecordPhase {
    preparing, // listing devices and starting the level meter
    idle,
    starting, // creating the meeting and its files
    recording,
    paused,
    finishing, // stopping the sources, uploading, handing over for processing (or leaving)
};

} // namespace vorlen
