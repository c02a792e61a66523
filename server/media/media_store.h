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
// False for an empty file and for a WAV file that ends at or before the start of its samples.
bool hasMediaData(const std::string& path);
// Empties the scratch folder and removes media files that no row names: what a run that was killed
// in the middle of an upload, a replacement or processing left behind.
void removeMediaLeftovers(Database& db, const std::string& mediaDir, const std::string& workDir);

} // namespace vorlen::server
