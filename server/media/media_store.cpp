/*
 * Ties rows of the media table to files in the media folder: a row holds a bare file id, and the
 * path is that id joined to the folder. Lookup and deletion go from row to file, while the
 * leftover cleanup goes from file to row. That cleanup must run while no upload or processing is
 * under way, because it takes a file without a row for a leftover and empties the work folder
 * whatever it holds.
 */
#include "server/media/media_store.h"

#include "server/core/database.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>

namespace vorlen::server {

namespace fs = std::filesystem;

bool isMediaKind(const std::string& kind)
{
    return kind == "microphone" || kind == "system" || kind == "webcam";
}

std::optional<StoredMedia> findMedia(Database& db, const std::string& mediaDir, const std::string& meetingId,
                                     const std::string& kind)
{
    auto row = db.queryOne("SELECT file_id, content_type, size FROM media WHERE meeting_id = ? AND kind = ?",
                           {meetingId, kind});
    if (!row)
        return std::nullopt;
    return StoredMedia{mediaDir + "/" + row->text(0), row->text(1), row->integer(2)};
}

void deleteMeetingMedia(Database& db, const std::string& mediaDir, const std::string& meetingId)
{
    for (const auto& row : db.query("SELECT file_id FROM media WHERE meeting_id = ?", {meetingId})) {
        // A file that is already gone or cannot be removed must not keep the rows from being
        // deleted.
        std::error_code ignored;
        std::filesystem::remove(mediaDir + "/" + row.text(0), ignored);
    }
    db.exec("DELETE FROM media WHERE meeting_id = ?", {meetingId});
}

bool hasMediaData(const std::string& path)
{
    std::error_code ec;
    const std::uint64_t size = fs::file_size(path, ec);
    if (ec || size == 0)
        return false;
    std::ifstream in(path, std::ios::binary);
    unsigned char header[12];
    if (!in.read(reinterpret_cast<char*>(header), sizeof header) ||
        (std::memcmp(header, "RIFF", 4) != 0 && std::memcmp(header, "RF64", 4) != 0) ||
        std::memcmp(header + 8, "WAVE", 4) != 0)
        return true; // not WAV: any byte counts
    // Walk the chunks to the samples; the sizes in the header may be placeholders, so only what the
    // file holds after the "data" chunk header counts.
    std::uint64_t position = 12;
    while (position + 8 <= size) {
        unsigned char chunk[8];
        in.seekg(static_cast<std::streamoff>(position));
        if (!in.read(reinterpret_cast<char*>(chunk), sizeof chunk))
            return false;
        // With the data chunk at offset 36, the samples start at 44: a file of 44 bytes holds
        // none, one of 45 does.
        if (std::memcmp(chunk, "data", 4) == 0)
            return position + 8 < size;
        const std::uint64_t length =
            static_cast<std::uint64_t>(chunk[4]) | static_cast<std::uint64_t>(chunk[5]) << 8 |
            static_cast<std::uint64_t>(chunk[6]) << 16 | static_cast<std::uint64_t>(chunk[7]) << 24;
        // RIFF pads a chunk of odd length by one byte: after a 5-byte chunk at 12 the next starts
        // at 12 + 8 + 5 + 1 = 26.
        position += 8 + length + (length & 1);
    }
    return false;
}

void removeMediaLeftovers(Database& db, const std::string& mediaDir, const std::string& workDir)
{
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(workDir, ec)) {
        std::error_code ignored;
        fs::remove_all(entry.path(), ignored);
    }
    std::set<std::string> named;
    for (const auto& row : db.query("SELECT file_id FROM media"))
        named.insert(row.text(0));
    for (const auto& entry : fs::directory_iterator(mediaDir, ec)) {
        if (named.count(entry.path().filename().string()))
            continue;
        std::error_code ignored;
        fs::remove_all(entry.path(), ignored);
    }
}

} // namespace vorlen::server
