/*
 * Maps stream times to file times by subtracting a growing offset.
 */
#include "vorlen_client/services/camera/recording_timeline.h"

namespace vorlen {

std::optional<std::uint64_t>
RecordingTimeline::place(std::uint64_t pts, std::optional<std::uint64_t> duration, std::uint64_t origin)
{
    if (paused)
        return std::nullopt;
    if (!started) {
        offset = pts > origin ? pts - origin : 0;
        started = true;
    } else if (afterPause && pts > lastEnd) {
        // With lastEnd 100 and pts 400, offset grows by 300, so the frame lands where the last one
        // ended.
        offset += pts - lastEnd;
    }
    afterPause = false;
    if (pts < offset)
        return std::nullopt;
    lastEnd = pts + duration.value_or(kFallbackFrameDuration);
    return pts - offset;
}

} // namespace vorlen
