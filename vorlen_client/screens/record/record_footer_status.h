#pragma once

#include <QString>
#include <optional>

namespace vorlen {

// What the recording footer's status line depends on.
struct RecordStatusFacts
{
    bool finishing = false;
    QString stopStatus;
    bool recording = false;
    bool paused = false;
    // Digital silence the meeting audio has ended on, while it is captured.
    std::optional<qint64> meetingAudioSilentMs;
    std::optional<QString> errorMessage;
    bool checkingMicrophone = false;
    // The take records without a meeting: the server could not be reached at its start.
    bool recordingLocally = false;
};

// The status line under the main control, first match: finishing (its stage text), paused,
// recording (or the meeting-audio silence warning, or that it records on this computer only), the
// error, checking the microphone, ready.
QString recordFooterStatus(const RecordStatusFacts& facts);

} // namespace vorlen
