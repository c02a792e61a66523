#pragma once

#include <QtGlobal>

namespace vorlen {

// What the system-audio service reports a few times a second while it captures.
struct SystemAudioLevel
{
    // Peak of the last block, 0..1.
    double peak = 0;
    // Length of the digital silence (every sample zero) the capture has ended on so far, counted
    // in captured audio, not wall time; 0 once a sample is not zero.
    qint64 silentMs = 0;

    friend bool operator==(const SystemAudioLevel&, const SystemAudioLevel&) = default;
};

// After this much digital silence on the meeting audio, the recording screen says so.
constexpr qint64 kMeetingAudioSilenceWarningMs = 30000;

} // namespace vorlen
