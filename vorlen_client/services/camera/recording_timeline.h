#pragma once

#include <cstdint>
#include <optional>

namespace vorlen {

// The time line of one video recording: frames that arrive while paused are left out, and every
// frame after a pause is moved back by the paused span, so that the file runs on without a gap.
// Times are in nanoseconds of the camera's stream. Not locked: the owner serialises the calls.
struct RecordingTimeline
{
    // Used when a frame carries no duration, so that the first frame after a pause still
    // follows the last one before it.
    static constexpr std::uint64_t kFallbackFrameDuration = 1'000'000'000 / 30;

    void pause() { paused = true; }
    void resume()
    {
        if (paused) {
            paused = false;
            afterPause = true;
        }
    }

    // Where a frame shown at `pts` for `duration` goes in the file; none when it is left out
    // (paused, or older than the recording). The first frame placed starts the file at `origin`,
    // the start of the stream's segment.
    std::optional<std::uint64_t> place(std::uint64_t pts, std::optional<std::uint64_t> duration,
                                       std::uint64_t origin = 0);
    // Another time of a placed frame (its decoding time), moved as its presentation was.
    std::uint64_t shift(std::uint64_t time) const { return time > offset ? time - offset : 0; }

    bool paused = false;
    bool started = false;
    bool afterPause = false;
    // What is taken off every time: the start of the recording plus every paused span.
    std::uint64_t offset = 0;
    // The end of the last placed frame, in stream time.
    std::uint64_t lastEnd = 0;
};

} // namespace vorlen
