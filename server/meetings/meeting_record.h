#pragma once

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

namespace vorlen::server {

class Database;
class SqlRow;
struct Account;

// SELECT list for meetingJson/bundleJson; joined with the owner as "u".
extern const char* const kMeetingSelect;

nlohmann::ordered_json meetingJson(const SqlRow& row, const std::string& viewerId);
nlohmann::ordered_json bundleJson(Database& db, const SqlRow& row, const std::string& viewerId,
                                  const std::optional<std::string>& locale);

// The meeting if the caller owns it or owns the account that does; 404 otherwise, so that
// other accounts' ids look exactly like unknown ones.
SqlRow readableMeeting(Database& db, const Account& caller, const std::string& meetingId);
// The meeting if the caller owns it. A team owner may look at a member's meeting but not change
// it: 403 NOT_MEETING_OWNER; 404 as above for everyone else.
SqlRow writableMeeting(Database& db, const Account& caller, const std::string& meetingId);

// Column indexes of kMeetingSelect.
namespace mcol {
enum : int {
    Id,
    UserId,
    DisplayName,
    Title,
    FolderId,
    Start,
    DurationMs,
    Language,
    Status,
    CategoryTopics,
    ErrorMessage,
    DriveFileId,
    DriveLink,
    SheetLink,
    CalendarEventIds,
    CreatedAt,
    UpdatedAt,
    DeletedAt,
    Transcript,
    Summary,
    Chat,
    Translations,
    SegmentTranslations,
    JobId,
    OwnerName,
};
}

} // namespace vorlen::server
