#pragma once

#include <chrono>

namespace vorlen {

// How long the API client waits before a request fails as timed out (VorlenApiException kind
// timedOut). A plain request must be answered in full within `request`; an upload or a media
// download may take as long as it takes, but fails once no byte has moved for `stall`.
struct TransferTimeouts
{
    std::chrono::milliseconds request{std::chrono::seconds(60)};
    std::chrono::milliseconds stall{std::chrono::seconds(30)};
};

} // namespace vorlen
