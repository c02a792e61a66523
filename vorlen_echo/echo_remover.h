#pragma once

#include "vorlen_echo/echo_alignment.h"

#include <atomic>
#include <string>

namespace vorlen {

struct EchoRemovalOptions
{
    int processingRate = 16000; // 8000, 16000 or 32000
    double leadSeconds = 0.03;  // the aligned meeting audio runs this far ahead of its echo
};

struct EchoRemovalReport
{
    EchoAlignment alignment;
    bool echoFound = false; // false: the microphone track was written unchanged
};

// Writes the microphone track with the meeting audio's echo removed: a new private WAV file at
// `outputPath`, same rate, one channel, exactly as long as the microphone track. Reads both tracks
// twice (first to find their alignment, then to cancel), in blocks, so an hour costs no more memory
// than a minute. Throws std::runtime_error or std::system_error on a file it cannot read or write,
// and std::runtime_error when `cancel` is set; the output is then incomplete and the caller's.
class EchoRemover
{
public:
    static EchoRemovalReport run(const std::string& microphonePath, const std::string& meetingPath,
                                 const std::string& outputPath, const EchoRemovalOptions& options = {},
                                 const std::atomic<bool>* cancel = nullptr);
};

} // namespace vorlen
