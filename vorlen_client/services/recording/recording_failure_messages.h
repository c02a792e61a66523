#pragma once

#include "vorlen_client/services/recording/recording_stop_stage.h"

#include <QString>
#include <exception>
#include <optional>

namespace vorlen {

// The label of a finishing stage as users read it ("Uploading microphone audio").
QString recordingStopStageLabel(RecordingStopStage stage);

// The text of the "Meeting not finished" dialog: which stage failed, what went wrong, the meeting
// id, where the local recording lies and what to do next, as paragraphs separated by a blank line.
// Never throws.
QString formatRecordingFailure(std::exception_ptr error, const std::optional<QString>& localPath,
                               const std::optional<QString>& meetingId, RecordingStopStage stage);

} // namespace vorlen
