/*
 * Records requests and uploads as JSON in two separately capped lists, for reading back as one
 * snapshot. A single mutex guards both, so handlers on different threads can log while another
 * reads or clears.
 */
#include "server/testhooks/request_log.h"

namespace vorlen::server {

namespace {

// A long test run must not grow the server without bound.
constexpr std::size_t kMaxEntries = 10000;

} // namespace

void RequestLog::addRequest(const std::string& method, const std::string& path)
{
    std::lock_guard lock(m_mutex);
    // Once the list is full, new entries are dropped and the earliest are kept.
    if (m_requests.size() < kMaxEntries)
        m_requests.push_back({{"method", method}, {"path", path}});
}

void RequestLog::addUpload(const std::string& meetingId, const std::string& kind, const std::string& fileName,
                           const std::string& contentType, std::uint64_t size)
{
    std::lock_guard lock(m_mutex);
    if (m_uploads.size() < kMaxEntries)
        m_uploads.push_back({{"meetingId", meetingId},
                             {"kind", kind},
                             {"fileName", fileName},
                             {"contentType", contentType},
                             {"size", size}});
}

nlohmann::ordered_json RequestLog::snapshot() const
{
    std::lock_guard lock(m_mutex);
    nlohmann::ordered_json out;
    // Both lists are copied under the same lock, so they belong to the same moment and later
    // logging does not alter the result.
    out["requests"] = m_requests;
    out["uploads"] = m_uploads;
    return out;
}

void RequestLog::clear()
{
    std::lock_guard lock(m_mutex);
    // Assigning an explicit array keeps an emptied list as [] in the snapshot; a default JSON
    // value would show as null.
    m_requests = nlohmann::ordered_json::array();
    m_uploads = nlohmann::ordered_json::array();
}

} // namespace vorlen::server
