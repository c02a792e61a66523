#pragma once

#include "vorlen_models/meeting_status.h"

#include <ranges>

namespace vorlen {

// A list needs polling while any of its meetings is still being processed.
template <std::ranges::input_range R> bool shouldPollProcessing(const R& statuses)
{
    for (const auto& status : statuses) {
        if (status == MeetingStatus::processing)
            return true;
    }
    return false;
}

} // namespace vorlen
