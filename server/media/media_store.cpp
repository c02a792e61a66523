#include "server/media/media_store.h"

#include "server/core/database.h"

#include <filesystem>

namespace vorlen::server {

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
        std::error_code ignored;
        std::filesystem::remove(mediaDir + "/" + row.text(0), ignored);
    }
    db.exec("DELETE FROM media WHERE meeting_id = ?", {meetingId});
}

} // namespace vorlen::server
