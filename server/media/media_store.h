#pragma once

#include <optional>
#include <string>

namespace vorlen::server {

class Database;

struct StoredMedia
{
    std::string path; // on disk, named by a server-generated id
    std::string contentType;
    long long size = 0;
};

bool isMediaKind(const std::string& kind); // "microphone", "system", "webcam"
std::optional<StoredMedia> findMedia(Database& db, const std::string& mediaDir, const std::string& meetingId,
                                     const std::string& kind);
// Removes the meeting's files from disk and their rows.
void deleteMeetingMedia(Database& db, const std::string& mediaDir, const std::string& meetingId);

} // namespace vorlen::server
