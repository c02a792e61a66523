#pragma once

namespace vorlen {

// The steps of finishing a recording, in the order they run.
enum class RecordingStopStage {
    stoppingRecording,
    compressingMicrophone,
    uploadingMicrophone,
    compressingSystem,
    uploadingSystem,
    uploadingVideo,
    startingProcessing,
    waitingForProcessing,
};

} // namespace vorlen
