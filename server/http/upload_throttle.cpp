/*
 * Paces uploads by booking each chunk's transfer time on one shared timeline and sleeping, outside
 * the lock, until that booking ends.
 */
#include "server/http/upload_throttle.h"

#include <thread>

namespace vorlen::server {

void UploadThrottle::take(std::size_t bytes)
{
    using Clock = std::chrono::steady_clock;
    Clock::time_point until;
    {
        const std::lock_guard guard(m_mutex);
        const Clock::time_point now = Clock::now();
        // Idle time is not saved up for a later burst.
        if (m_next < now)
            m_next = now;
        m_next += std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double>(static_cast<double>(bytes) / m_bytesPerSecond));
        until = m_next;
    }
    std::this_thread::sleep_until(until);
}

} // namespace vorlen::server
