/*
 * Turns meeting rows into the JSON the API returns and decides who may see or change a meeting.
 * Rows come from kMeetingSelect and are read by position through the mcol indexes. readableMeeting
 * adds the access condition to that query, and writableMeeting narrows the result to the owner.
 * meetingJson builds the short form; bundleJson wraps it with the transcript, summary,
 * translations and chat from the same row, and queries the media and cues tables for the rest.
 */
#include "server/meetings/meeting_record.h"

#include "server/accounts/account.h"
#include "server/core/database.h"
#include "server/http/api_error.h"

#include <nlohmann/json.hpp>

namespace vorlen::server {

// The column order must match the mcol enum: a column added here but not there shifts the index of
// those after it. The trailing space matters too, because callers append their JOIN or WHERE text
// directly.
const char* const kMeetingSelect =
    "SELECT m.id, m.user_id, m.display_name, m.title, m.folder_id, m.start, m.duration_ms, m.language, "
    "m.status, "
    "m.category_topics, m.error_message, m.drive_file_id, m.drive_link, m.sheet_link, m.calendar_event_ids, "
    "m.created_at, m.updated_at, m.deleted_at, m.transcript, m.summary, m.chat, m.translations, "
    "m.segment_translations, m.job_id, u.name FROM meetings m JOIN users u ON u.id = m.user_id ";

namespace {

// Reads a JSON column without throwing on bad text. The false argument turns parse exceptions off,
// so malformed text comes back discarded and yields the fallback, as SQL NULL does. The stored
// text "null" is valid JSON and is returned as null, not as the fallback.
nlohmann::ordered_json parsed(const SqlRow& row, int column, nlohmann::ordered_json fallback)
{
    if (row.isNull(column))
        return fallback;
    auto value = nlohmann::ordered_json::parse(row.text(column), nullptr, false);
    return value.is_discarded() ? fallback : value;
}

} // namespace

nlohmann::ordered_json meetingJson(const SqlRow& row, const std::string& viewerId)
{
    nlohmann::ordered_json j;
    j["id"] = row.text(mcol::Id);
    j["displayName"] = row.text(mcol::DisplayName);
    j["folderId"] = row.isNull(mcol::FolderId) ? nlohmann::ordered_json(nullptr)
                                               : nlohmann::ordered_json(row.text(mcol::FolderId));
    j["title"] = row.text(mcol::Title);
    j["start"] = row.integer(mcol::Start);
    j["durationMs"] = row.integer(mcol::DurationMs);
    j["detectedLanguage"] = row.text(mcol::Language);
    j["language"] = row.text(mcol::Language);
    j["status"] = row.text(mcol::Status);
    j["categoryTopics"] = parsed(row, mcol::CategoryTopics, nlohmann::ordered_json::array());
    // From here on, a NULL column leaves its key out altogether, unlike folderId above, which is
    // sent as an explicit null.
    if (!row.isNull(mcol::ErrorMessage))
        j["errorMessage"] = row.text(mcol::ErrorMessage);
    if (!row.isNull(mcol::DriveFileId))
        j["driveFileId"] = row.text(mcol::DriveFileId);
    if (!row.isNull(mcol::DriveLink))
        j["driveWebViewLink"] = row.text(mcol::DriveLink);
    if (!row.isNull(mcol::SheetLink))
        j["sheetWebViewLink"] = row.text(mcol::SheetLink);
    j["calendarEventIds"] = parsed(row, mcol::CalendarEventIds, nlohmann::ordered_json::array());
    j["createdAt"] = row.integer(mcol::CreatedAt);
    j["updatedAt"] = row.integer(mcol::UpdatedAt);
    if (!row.isNull(mcol::DeletedAt))
        j["deletedAt"] = row.integer(mcol::DeletedAt);
    // Owner fields appear just for a viewer who is not the owner, so their presence tells a client
    // that the meeting belongs to somebody else.
    if (row.text(mcol::UserId) != viewerId) {
        j["ownerUserId"] = row.text(mcol::UserId);
        j["ownerName"] = row.text(mcol::OwnerName);
    }
    return j;
}

nlohmann::ordered_json bundleJson(Database& db, const SqlRow& row, const std::string& viewerId,
                                  const std::optional<std::string>& locale)
{
    const std::string id = row.text(mcol::Id);
    nlohmann::ordered_json j;
    j["meeting"] = meetingJson(row, viewerId);
    // With a null fallback, an empty column, malformed text and a stored JSON null all end up the
    // same: the key is left out of the bundle.
    const auto transcript = parsed(row, mcol::Transcript, nullptr);
    const auto summary = parsed(row, mcol::Summary, nullptr);
    if (!transcript.is_null())
        j["transcript"] = transcript;
    if (!summary.is_null())
        j["summary"] = summary;
    const auto translations = parsed(row, mcol::Translations, nlohmann::ordered_json::object());
    bool translated = false;
    // A locale with no stored translation is not an error. The reply then has no translated parts
    // and no activeLocale, and the client can fall back to the original text.
    if (locale && translations.contains(*locale)) {
        const auto& t = translations.at(*locale);
        if (t.contains("translatedTranscript"))
            j["translatedTranscript"] = t.at("translatedTranscript");
        if (t.contains("translatedSummary"))
            j["translatedSummary"] = t.at("translatedSummary");
        translated = true;
    }
    // The flags are gathered over all media rows of the meeting, so the row order and several rows
    // of one kind make no difference.
    bool mic = false, cam = false, sys = false;
    for (const auto& media : db.query("SELECT kind FROM media WHERE meeting_id = ?", {id})) {
        const std::string kind = media.text(0);
        mic = mic || kind == "microphone";
        cam = cam || kind == "webcam";
        sys = sys || kind == "system";
    }
    j["hasMicrophone"] = mic;
    j["hasWebcam"] = cam;
    j["hasSystemAudio"] = sys;
    j["chat"] = parsed(row, mcol::Chat, nlohmann::ordered_json::array());
    auto cues = nlohmann::ordered_json::array();
    // Cues at the same position are ordered by creation time and then by insertion, which keeps
    // the order stable between requests.
    for (const auto& cue :
         db.query("SELECT id, position_ms, kind, text, created_at FROM cues WHERE meeting_id = ? "
                  "ORDER BY position_ms, created_at, rowid",
                  {id})) {
        nlohmann::ordered_json c;
        c["id"] = cue.text(0);
        c["positionMs"] = cue.integer(1);
        c["kind"] = cue.text(2);
        if (!cue.isNull(3))
            c["text"] = cue.text(3);
        c["createdAt"] = cue.integer(4);
        cues.push_back(std::move(c));
    }
    j["cues"] = std::move(cues);
    auto locales = nlohmann::ordered_json::array();
    for (const auto& [key, value] : translations.items())
        locales.push_back(key);
    j["translationLocales"] = std::move(locales);
    // Set from the lookup rather than from the request, so a client that asks for "de" sees
    // activeLocale "de" only if an entry for it is stored.
    if (translated)
        j["activeLocale"] = *locale;
    const auto segmentTranslations = parsed(row, mcol::SegmentTranslations, nlohmann::ordered_json::object());
    if (segmentTranslations.is_object() && !segmentTranslations.empty())
        j["segmentTranslationsByLocale"] = segmentTranslations;
    return j;
}

// The caller's id is bound twice, once as the owner and once as the owner's parent account.
// Trashed meetings are found as well, since deleted_at is not tested; restoring and permanent
// deletion rely on that.
SqlRow readableMeeting(Database& db, const Account& caller, const std::string& meetingId)
{
    auto row = db.queryOne(std::string(kMeetingSelect) +
                               "WHERE m.id = ? AND (m.user_id = ? OR u.parent_user_id = ?)",
                           {meetingId, caller.id, caller.id});
    if (!row)
        throw notFound("Meeting not found", "MEETING_NOT_FOUND");
    return *row;
}

// Reading first fixes the order of the refusals: a stranger gets the 404 before ownership is
// compared, so the 403 reaches just those who may already see the meeting.
SqlRow writableMeeting(Database& db, const Account& caller, const std::string& meetingId)
{
    SqlRow row = readableMeeting(db, caller, meetingId);
    if (row.text(mcol::UserId) != caller.id)
        throw ApiError(403, "NOT_MEETING_OWNER",
                       "Only the team member who recorded this meeting can change it");
    return row;
}

} // namespace vorlen::server
