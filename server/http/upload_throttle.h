#pragma once

#include <chrono>
#include <cstddef>
#include <mutex>

namespace vorlen::server {

// Holds every upload together to a fixed number of bytes a second, as one narrow uplink would:
// each chunk read waits for its share of the line. For measuring the client over a slow network.
class UploadThrottle
{
public:
    explicit UploadThrottle(double bytesPerSecond) : m_bytesPerSecond(bytesPerSecond) {}

    // Returns once `bytes` more fit under the rate.
    void take(std::size_t bytes);

private:
    const double m_bytesPerSecond;
    std::mutex m_mutex;
    std::chrono::steady_clock::time_point m_next{};
};

} // namespace vorlen::server
