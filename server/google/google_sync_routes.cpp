/*
 * Imitates the Calendar, Sheets and Drive operations for a connected account. The handlers check
 * the caller, the request body and the meeting, then write what Google would have received to the
 * outbox and store the resulting ids or links in the meeting row. Both calendar routes end in
 * createEvents, which judges each event through eventProblem. The stored Drive and Sheets ids are
 * what handleSimulatedPage later looks up when someone opens a returned link.
 */
#include "server/google/google_sync_routes.h"

#include "server/accounts/account.h"
#include "server/accounts/outbox.h"
#include "server/app/server_context.h"
#include "server/core/crypto.h"
#include "server/core/database.h"
#include "server/google/google_pages.h"
#include "server/http/api_error.h"
#include "server/http/json_body.h"
#include "server/http/responses.h"
#include "server/meetings/meeting_record.h"

#include <httplib.h>
#include <nlohmann/json.hpp>
#include <regex>

namespace vorlen::server {

namespace {

using Req = httplib::Request;
using Res = httplib::Response;
using ojson = nlohmann::ordered_json;

// Used by the operations that would send something to Google. The status and disconnect routes
// call authenticate directly, as they must also work without a connection.
Account requireGoogle(ServerContext& ctx, const Req& req)
{
    Account caller = authenticate(ctx.db, req);
    if (!caller.googleConnected)
        throw ApiError(403, "GOOGLE_NOT_CONNECTED", "Connect Google in your account first");
    return caller;
}

// Accepts a date alone or a date with a time, judged by the form of the text. Times such as
// T09:30, T09:30:00.5Z and T09:30+0200 fit; T09:30.5 does not, because a fraction needs seconds
// before it.
bool isCalendarValue(const nlohmann::json& value)
{
    // Static, so that the patterns are compiled once and not for every value.
    static const std::regex date(R"(^\d{4}-\d{2}-\d{2}$)");
    static const std::regex dateTime(
        R"(^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}(:\d{2}(\.\d{1,9})?)?(Z|[+-]\d{2}:?\d{2})?$)");
    if (!value.is_string())
        return false;
    const std::string text = body::trimmed(value.get<std::string>());
    return std::regex_match(text, date) || std::regex_match(text, dateTime);
}

// The reason an event cannot be created, or empty when it can.
std::string eventProblem(const nlohmann::json& event)
{
    // The order matters: contains and the [] lookups below need an object, and each field's type
    // is tested before its text is read. createEvents depends on these checks when it reads start,
    // end and attendees as strings.
    if (!event.is_object())
        return "not an event object";
    if (!event.contains("title") || !event["title"].is_string() ||
        body::trimmed(event["title"].get<std::string>()).empty())
        return "the title is missing";
    if (!event.contains("start") || !isCalendarValue(event["start"]))
        return "the start date is missing or not a date";
    if (!event.contains("end") || !isCalendarValue(event["end"]))
        return "the end date is missing or not a date";
    // Description and attendees are optional, and null counts as absent.
    if (event.contains("description") && !event["description"].is_null() && !event["description"].is_string())
        return "the description is not text";
    if (event.contains("attendees") && !event["attendees"].is_null()) {
        if (!event["attendees"].is_array())
            return "the attendees are not a list";
        for (const auto& a : event["attendees"])
            if (!a.is_string())
                return "an attendee is not an address";
    }
    return {};
}

// Handles each event on its own, so a bad one is reported in errors while the others are still
// created. The reply has both lists, and the ids of the created events are added to the meeting.
ojson createEvents(ServerContext& ctx, const Account& caller, const SqlRow& meeting,
                   const std::vector<nlohmann::json>& events)
{
    ojson created = ojson::array();
    ojson errors = ojson::array();
    std::vector<std::string> ids;
    for (size_t i = 0; i < events.size(); ++i) {
        const auto& e = events[i];
        const std::string problem = eventProblem(e);
        // Needed for the error text too, so it is worked out before the problem is looked at and
        // has to test the types itself. An event without a usable title is named by its position
        // from one: index 2 gives "Event 3".
        const std::string title = e.is_object() && e.contains("title") && e["title"].is_string()
                                      ? e["title"].get<std::string>()
                                      : "Event " + std::to_string(i + 1);
        if (!problem.empty()) {
            errors.push_back(title + ": " + problem);
            continue;
        }
        const std::string id = "evt_" + crypto::randomHexToken().substr(0, 20);
        std::string text = "Event: " + title + "\nStart: " + e["start"].get<std::string>() +
                           "\nEnd: " + e["end"].get<std::string>() +
                           "\nAll day: " + (e.value("allDay", false) ? "yes" : "no") +
                           "\nMeeting: " + meeting.text(mcol::DisplayName) + "\n";
        // Null passes eventProblem, so the type is tested again before the text is read; the same
        // goes for attendees.
        if (e.contains("description") && e["description"].is_string())
            text += "\n" + e["description"].get<std::string>() + "\n";
        if (e.contains("attendees") && e["attendees"].is_array())
            for (const auto& a : e["attendees"])
                text += "Attendee: " + a.get<std::string>() + "\n";
        ctx.outbox.send("calendar", caller.googleEmail.value_or(caller.email), "Calendar event: " + title,
                        text);
        ojson c;
        c["id"] = id;
        c["title"] = title;
        c["start"] = e["start"];
        c["end"] = e["end"];
        created.push_back(c);
        ids.push_back(id);
    }
    // If no event was created, the meeting and its updated_at stay as they are.
    if (!ids.empty()) {
        // The ids are read afresh inside the transaction rather than taken from the meeting row
        // loaded earlier, so ids stored in the meantime are kept.
        Transaction tx(ctx.db);
        auto row =
            ctx.db.queryOne("SELECT calendar_event_ids FROM meetings WHERE id = ?", {meeting.text(mcol::Id)});
        // With false as the last argument, parse returns a discarded value for broken JSON instead
        // of throwing. That value is not an array, so the list then starts again empty.
        ojson all = row ? ojson::parse(row->text(0), nullptr, false) : ojson::array();
        if (!all.is_array())
            all = ojson::array();
        for (const auto& id : ids)
            all.push_back(id);
        ctx.db.exec("UPDATE meetings SET calendar_event_ids = ?, updated_at = ? WHERE id = ?",
                    {all.dump(), crypto::nowMs(), meeting.text(mcol::Id)});
        tx.commit();
    }
    ojson out;
    out["created"] = created;
    out["errors"] = errors;
    return out;
}

void handleCalendar(ServerContext& ctx, const Req& req, Res& res)
{
    const Account caller = requireGoogle(ctx, req);
    // The body is read after the Google check, so a caller without a connection gets the 403
    // whatever was sent.
    const auto in = body::object(req);
    const SqlRow meeting = writableMeeting(ctx.db, caller, body::requiredString(in, "meetingId"));
    if (!in.contains("events") || !in["events"].is_array())
        throw badRequest("Field \"events\" must be a list of events", "INVALID_FIELD");
    std::vector<nlohmann::json> events(in["events"].begin(), in["events"].end());
    sendJson(res, createEvents(ctx, caller, meeting, events));
}

// Creates one event for an action item. The index is checked against the summary, but title, start
// and end come from the request body and not from the item.
void handleCalendarAction(ServerContext& ctx, const Req& req, Res& res)
{
    const Account caller = requireGoogle(ctx, req);
    const auto in = body::object(req);
    const SqlRow meeting = writableMeeting(ctx.db, caller, body::requiredString(in, "meetingId"));
    const auto index = body::requiredInteger(in, "actionIndex");
    if (meeting.isNull(mcol::Summary))
        throw ApiError(409, "NO_SUMMARY", "The meeting has no summary yet");
    // A summary without actionItems yields an empty list, and every index is then refused.
    const auto actions = ojson::parse(meeting.text(mcol::Summary)).value("actionItems", ojson::array());
    // Positions count from zero: with three items, 0 to 2 are valid. The sign is tested first, so
    // that the cast to size_t sees no negative number.
    if (index < 0 || static_cast<size_t>(index) >= actions.size())
        throw badRequest("Field \"actionIndex\" does not name an action item of this meeting",
                         "INVALID_FIELD");
    // The rest of the body is the event itself, so the two fields that chose the meeting and the
    // item are taken out and the remainder goes on as a list of one.
    nlohmann::json event = in;
    event.erase("meetingId");
    event.erase("actionIndex");
    sendJson(res, createEvents(ctx, caller, meeting, {event}));
}

// The path must fit the pattern of the /v1/google/sim route registered below, or the links would
// lead nowhere.
std::string simulatedLink(ServerContext& ctx, const std::string& kind, const std::string& id)
{
    return ctx.baseUrl + "/v1/google/sim/" + kind + "/" + id;
}

// Writes one CSV row per action item. An empty list still sends the header line and stores a link,
// with appended at 0.
void handleSheets(ServerContext& ctx, const Req& req, Res& res)
{
    const Account caller = requireGoogle(ctx, req);
    const auto in = body::object(req);
    const SqlRow meeting = writableMeeting(ctx.db, caller, body::requiredString(in, "meetingId"));
    if (meeting.isNull(mcol::Summary))
        throw ApiError(409, "NO_SUMMARY", "The meeting has no summary yet");
    const auto actions = ojson::parse(meeting.text(mcol::Summary)).value("actionItems", ojson::array());
    std::string csv = "Meeting,Action\n";
    for (const auto& a : actions) {
        // An item that is not a string is written as its JSON text, so it still gets a row.
        std::string text = a.is_string() ? a.get<std::string>() : a.dump();
        std::string quoted;
        // Inside a quoted CSV field a quote is doubled: Say "hi" is written as "Say ""hi""".
        // Commas and line breaks need no change, because both fields are always quoted.
        for (char c : text)
            quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
        std::string name;
        for (char c : meeting.text(mcol::DisplayName))
            name += c == '"' ? std::string("\"\"") : std::string(1, c);
        csv += "\"" + name + "\",\"" + quoted + "\"\n";
    }
    // The first run makes a link and later runs reuse it, so a meeting keeps the same simulated
    // sheet.
    std::string link = meeting.isNull(mcol::SheetLink)
                           ? simulatedLink(ctx, "sheets", crypto::randomHexToken().substr(0, 24))
                           : meeting.text(mcol::SheetLink);
    ctx.outbox.send("sheets", caller.googleEmail.value_or(caller.email),
                    "Sheet rows: " + meeting.text(mcol::DisplayName), csv);
    ctx.db.exec("UPDATE meetings SET sheet_link = ?, updated_at = ? WHERE id = ?",
                {link, crypto::nowMs(), meeting.text(mcol::Id)});
    ojson out;
    out["appended"] = actions.size();
    out["sheetWebViewLink"] = link;
    sendJson(res, out);
}

// Lists what would be uploaded and sends that list to the outbox. The media table supplies kind,
// type and size; the recordings themselves are not read here.
void handleDrive(ServerContext& ctx, const Req& req, Res& res)
{
    const Account caller = requireGoogle(ctx, req);
    const auto in = body::object(req);
    const SqlRow meeting = writableMeeting(ctx.db, caller, body::requiredString(in, "meetingId"));
    ojson uploaded = ojson::array();
    for (const auto& row :
         ctx.db.query("SELECT kind, content_type, size FROM media WHERE meeting_id = ? ORDER BY kind",
                      {meeting.text(mcol::Id)})) {
        ojson file;
        // rfind with position 0 tests for a prefix: "video/mp4" gives .mp4, and any type that does
        // not begin with "video/" gives .wav.
        file["name"] = row.text(0) + (row.text(1).rfind("video/", 0) == 0 ? ".mp4" : ".wav");
        file["kind"] = row.text(0);
        file["size"] = row.integer(2);
        uploaded.push_back(file);
    }
    // Transcript and summary are listed when the meeting has them, as documents without a size.
    for (const auto& [column, name] :
         {std::pair{mcol::Transcript, "transcript.txt"}, {mcol::Summary, "summary.txt"}}) {
        if (!meeting.isNull(column)) {
            ojson file;
            file["name"] = name;
            file["kind"] = "document";
            uploaded.push_back(file);
        }
    }
    // A repeated sync keeps the folder id, so links given out earlier still lead to the same
    // folder. The link is built again from the id each time.
    const std::string folderId = meeting.isNull(mcol::DriveFileId) ? crypto::randomHexToken().substr(0, 24)
                                                                   : meeting.text(mcol::DriveFileId);
    const std::string link = simulatedLink(ctx, "drive", folderId);
    std::string list;
    for (const auto& f : uploaded)
        list += "- " + f["name"].get<std::string>() + "\n";
    ctx.outbox.send("drive", caller.googleEmail.value_or(caller.email),
                    "Drive upload: " + meeting.text(mcol::DisplayName), "Files:\n" + list);
    ctx.db.exec("UPDATE meetings SET drive_file_id = ?, drive_link = ?, updated_at = ? WHERE id = ?",
                {folderId, link, crypto::nowMs(), meeting.text(mcol::Id)});
    ojson out;
    out["uploaded"] = uploaded;
    out["driveFileId"] = folderId;
    out["driveWebViewLink"] = link;
    sendJson(res, out);
}

void handleSimulatedPage(ServerContext& ctx, const Req& req, Res& res)
{
    const std::string kind = req.matches[1];
    const std::string id = req.matches[2];
    // Drive stores a bare id, but for sheets the row holds the whole link. The link is therefore
    // rebuilt from the id and must come out exactly as handleSheets stored it, ctx.baseUrl
    // included.
    const bool known =
        kind == "drive"
            ? ctx.db.queryOne("SELECT 1 FROM meetings WHERE drive_file_id = ?", {id}).has_value()
            : ctx.db
                  .queryOne("SELECT 1 FROM meetings WHERE sheet_link = ?", {simulatedLink(ctx, "sheets", id)})
                  .has_value();
    if (!known) {
        sendHtml(res, GooglePages::message("Not found", "This simulated Google item does not exist."), 404);
        return;
    }
    sendHtml(res,
             GooglePages::message(kind == "drive" ? "Simulated Drive folder" : "Simulated Google Sheet",
                                  "This development server does not talk to Google. What it would have sent "
                                  "is recorded as a text file in the outbox folder of its data directory."));
}

} // namespace

// Registers the routes with handlers that refer to ctx, so ctx has to live as long as the server.
void registerGoogleSyncRoutes(httplib::Server& server, ServerContext& ctx)
{
    server.Get("/v1/google/status", [&ctx](const Req& req, Res& res) {
        const Account caller = authenticate(ctx.db, req);
        ojson out;
        out["connected"] = caller.googleConnected;
        // The email key is left out, not set to null, when there is no connection or no known
        // address.
        if (caller.googleConnected && caller.googleEmail)
            out["email"] = *caller.googleEmail;
        sendJson(res, out);
    });
    server.Post("/v1/google/disconnect", [&ctx](const Req& req, Res& res) {
        const Account caller = authenticate(ctx.db, req);
        // Just the user row changes. Folder ids, sheet links and event ids stay on the meetings,
        // so a later connection carries on with the same items.
        ctx.db.exec("UPDATE users SET google_connected = 0, google_email = NULL WHERE id = ?", {caller.id});
        sendJson(res, ojson::object());
    });
    server.Post("/v1/google/calendar", [&ctx](const Req& req, Res& res) { handleCalendar(ctx, req, res); });
    server.Post("/v1/google/calendar/action",
                [&ctx](const Req& req, Res& res) { handleCalendarAction(ctx, req, res); });
    server.Post("/v1/google/sheets/actions",
                [&ctx](const Req& req, Res& res) { handleSheets(ctx, req, res); });
    server.Post("/v1/google/drive/sync", [&ctx](const Req& req, Res& res) { handleDrive(ctx, req, res); });
    // The pattern admits no kind but drive and sheets, so handleSimulatedPage can treat whatever
    // is not drive as a sheet.
    server.Get(R"(/v1/google/sim/(drive|sheets)/([0-9a-f]+))",
               [&ctx](const Req& req, Res& res) { handleSimulatedPage(ctx, req, res); });
}

} // namespace vorlen::server
