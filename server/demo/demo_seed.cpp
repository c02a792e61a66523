/*
 * Sets up the demo account and, when the account is new, fills its library with folders and
 * meetings in different states: ready, processing, failed and deleted. seedDemoAccount() is the
 * way in. For an existing account it brings the password and verified flag up to date and stops.
 * For a new one it first has DemoMedia speak and film two meetings, then creates the account, and
 * then writes the library in one transaction. Where the recordings cannot be made, the meetings
 * keep their transcripts and go without media.
 */
#include "server/demo/demo_seed.h"

#include "server/accounts/account.h"
#include "server/accounts/account_creation.h"
#include "server/app/server_context.h"
#include "server/core/crypto.h"
#include "server/core/database.h"
#include "server/demo/demo_media.h"
#include "server/processing/result_writer.h"
#include "server/processing/sample_content.h"

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <stdexcept>

namespace vorlen::server {

namespace {

constexpr std::int64_t kHourMs = 3600LL * 1000;

std::string readPassword(const std::string& path)
{
    // Read in binary and stripped of line ends at the back, since editors tend to add one. Spaces
    // and line breaks elsewhere stay part of the password.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("Cannot read the demo password file " + path);
    std::stringstream content;
    content << in.rdbuf();
    std::string password = content.str();
    while (!password.empty() && (password.back() == '\n' || password.back() == '\r'))
        password.pop_back();
    // Measured after the line ends are gone, and in bytes: seven ASCII characters and a newline
    // are refused.
    if (password.size() < 8)
        throw std::runtime_error("The demo password file must hold a password of at least 8 characters");
    return password;
}

// Returns the new folder's id, which the caller passes on as the parent of folders inside it.
// Without a parent the column is NULL and the folder sits at the top level.
std::string addFolder(Database& db, const std::string& userId, const std::string& name,
                      const std::optional<std::string>& parent, int order, std::int64_t createdAt)
{
    const std::string id = crypto::newId();
    db.exec("INSERT INTO folders (id, user_id, name, parent_id, sort_order, created_at) VALUES (?, ?, ?, ?, "
            "?, ?)",
            {id, userId, name, parent ? SqlValue(*parent) : SqlValue(nullptr),
             static_cast<std::int64_t>(order), createdAt});
    return id;
}

// The start time also serves as creation and update time, so a meeting dated in the past looks as
// if it had been recorded then. The status is stored as given; transcript and media are added by
// separate calls with the returned id.
std::string addMeeting(Database& db, const std::string& userId, const std::string& name,
                       const std::optional<std::string>& folder, std::int64_t start,
                       const std::string& status)
{
    const std::string id = crypto::newId();
    db.exec("INSERT INTO meetings (id, user_id, display_name, title, folder_id, start, status, created_at, "
            "updated_at) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {id, userId, name, name, folder ? SqlValue(*folder) : SqlValue(nullptr), start, status, start,
             start});
    return id;
}

// The path points into DemoMedia's cache; attachMedia() gives each meeting its own entry in the
// media folder.
struct DemoTrack
{
    std::string kind; // "microphone", "system" or "webcam"
    std::string path;
    std::string contentType;
};

// A demo meeting's transcript with the recordings it was made to match (none when the tools that
// speak and film it are missing: the library is seeded all the same).
struct DemoRecording
{
    nlohmann::ordered_json transcript;
    std::vector<DemoTrack> tracks;
};

// Linked, or copied where the cache lies on another file system; private like an upload.
void attachMedia(ServerContext& ctx, const std::string& meetingId, const DemoTrack& track)
{
    namespace fs = std::filesystem;
    // The stored file is named by a fresh id, with no extension; its type is kept in the media
    // row.
    const std::string fileId = crypto::newId();
    const std::string target = ctx.mediaDir + "/" + fileId;
    std::error_code ec;
    // A hard link takes no extra space, and removing either name leaves the other intact. Both
    // names share one content, though, so a stored file must be replaced and not edited in place,
    // or the cached recording changes with it.
    fs::create_hard_link(track.path, target, ec);
    if (ec) {
        ec.clear();
        fs::copy_file(track.path, target, ec);
    }
    // No row is written for a file that is not there; the meeting just lacks this track.
    if (ec)
        return;
    // On a hard link this sets the mode of the cached file too, which already has the same one
    // from DemoMedia.
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace, ec);
    ctx.db.exec("INSERT OR REPLACE INTO media (meeting_id, kind, file_id, content_type, size, uploaded_at) "
                "VALUES (?, ?, ?, ?, ?, ?)",
                {meetingId, track.kind, fileId, track.contentType,
                 static_cast<std::int64_t>(fs::file_size(target, ec)), crypto::nowMs()});
}

void addReady(ServerContext& ctx, const std::string& meetingId, const DemoRecording& recording)
{
    // The transcript must be the one returned with these tracks, because its times were measured
    // on them.
    writeReady(ctx.db, meetingId, std::nullopt, recording.transcript);
    for (const DemoTrack& track : recording.tracks)
        attachMedia(ctx, meetingId, track);
}

// A planning meeting of four people, three of them named, for a review with several speakers.
nlohmann::ordered_json planningTranscript()
{
    struct Line
    {
        int speaker;
        const char* text;
    };
    // Changing a text or a speaker here changes the recipe hashed by DemoMedia::speak(), so new
    // recordings are made under a new name.
    static const Line lines[] = {
        {1, "Welcome everyone, today we plan the roadmap for the next release."},
        {2, "Customers keep asking for offline recording, it is the top request in the survey."},
        {3, "Offline recording needs the upload queue first, which is about three weeks of work."},
        {4, "Support would also like a better export, the current PDF loses the speaker names."},
        {1, "We decided to build the upload queue first and ship offline recording after it."},
        {3, "I will write the design for the upload queue by Thursday."},
        {2, "I'll share the survey results with the whole team tomorrow."},
        {4, "We need to fix the PDF export before the next customer training."},
        {1, "Agreed. Dana, please collect the export problems support has seen this month."},
        {4, "Sure, I will send the list on Monday."},
        {2, "Let's review progress in the sync on Friday."},
        {1, "Thanks all, that's the plan for this release."},
    };
    auto segments = nlohmann::ordered_json::array();
    std::int64_t at = 1200;
    int index = 0;
    for (const Line& line : lines) {
        const std::string text = line.text;
        // An estimate from the text's length in bytes, used when the lines cannot be spoken;
        // otherwise speak() replaces it. The first line has 65 characters: 900 + 65 * 55 = 4475
        // ms, so it runs from 1200 to 5675 and the second starts at 6275.
        const std::int64_t length = 900 + static_cast<std::int64_t>(text.size()) * 55;
        const std::string speaker = std::to_string(line.speaker);
        segments.push_back({{"id", "seg_" + std::to_string(++index)},
                            {"speakerId", "speaker_" + speaker},
                            {"speakerLabel", "Speaker " + speaker},
                            {"text", text},
                            {"startMs", at},
                            {"endMs", at + length},
                            {"confidence", 0.92}});
        at += length + 600;
    }
    nlohmann::ordered_json transcript;
    transcript["segments"] = segments;
    // nlohmann::json turns this list of plain strings into an array, but the list of pairs for
    // speakerNames, each starting with a string, into an object.
    transcript["speakers"] = {"speaker_1", "speaker_2", "speaker_3", "speaker_4"};
    transcript["language"] = "en";
    transcript["durationMs"] = at + 1500;
    // speaker_4 is left out on purpose of the data: its segments carry just the label "Speaker 4",
    // which gives the review an unnamed speaker.
    transcript["speakerNames"] = {
        {"speaker_1", "Anna Berg"}, {"speaker_2", "Björn Lind"}, {"speaker_3", "Chen Wei"}};
    return transcript;
}

// Four voices on the microphone track, so the transcript follows who speaks.
DemoRecording planningRecording(DemoMedia& media)
{
    const auto transcript = planningTranscript();
    // Every speakerId in the transcript needs an entry here, or speak() returns nothing. All four
    // use track 0 of one, and since lines follow each other with a pause they do not overlap.
    const auto spoken = media.speak(transcript,
                                    {{"speaker_1", {"en-us", 0}},
                                     {"speaker_2", {"en-gb+f3", 0}},
                                     {"speaker_3", {"en-gb-scotland+m3", 0}},
                                     {"speaker_4", {"en-us+f4", 0}}},
                                    1);
    // The fallback keeps the estimated times and has no tracks.
    if (!spoken)
        return {transcript, {}};
    return {spoken->transcript, {{"microphone", spoken->tracks[0], "audio/wav"}}};
}

// A call: "You" on the microphone, the other side on the meeting audio, and a camera video.
DemoRecording callRecording(DemoMedia& media)
{
    const auto transcript = SampleContent::transcript(2);
    // The track numbers decide who is heard where: speaker_1 on track 0, stored below as
    // "microphone", and speaker_2 on track 1, stored as "system". The two places must be changed
    // together.
    const auto spoken = media.speak(transcript, {{"speaker_1", {"en-us", 0}}, {"speaker_2", {"en-gb+f3", 1}}}, 2);
    if (!spoken)
        return {transcript, {}};
    DemoRecording recording{spoken->transcript,
                            {{"microphone", spoken->tracks[0], "audio/wav"}, {"system", spoken->tracks[1], "audio/wav"}}};
    // Takes the length of the spoken transcript and not of the sample, so picture and sound end
    // within a frame of each other. Without a video the call still has both sound tracks.
    if (const auto video = media.video(spoken->transcript.at("durationMs").get<long long>()))
        recording.tracks.push_back({"webcam", *video, "video/mp4"});
    return recording;
}

void seedLibrary(ServerContext& ctx, const std::string& userId, const DemoRecording& planning,
                 const DemoRecording& call)
{
    Database& db = ctx.db;
    // Read once, so all the ages below are measured from the same moment and keep their order.
    const auto now = crypto::nowMs();
    // Parents come before children because each insert yields the id the next one needs: Design
    // reviews lies in Product launch, which lies in Projects. Team is second at the top level,
    // hence order 1.
    const std::string projects = addFolder(db, userId, "Projects", std::nullopt, 0, now - 30 * 24 * kHourMs);
    const std::string launch = addFolder(db, userId, "Product launch", projects, 0, now - 29 * 24 * kHourMs);
    const std::string design = addFolder(db, userId, "Design reviews", launch, 0, now - 28 * 24 * kHourMs);
    addFolder(db, userId, "Team", std::nullopt, 1, now - 27 * 24 * kHourMs);

    const std::string budget =
        addMeeting(db, userId, "Quarterly budget review", projects, now - 50 * kHourMs, "ready");
    writeReady(db, budget, std::nullopt, SampleContent::transcript(0));
    // A mark has no text, so the column is NULL; the note below carries one. Positions are in
    // milliseconds from the start: 15 and 42 seconds.
    db.exec("INSERT INTO cues (id, meeting_id, position_ms, kind, text, created_at) VALUES (?, ?, 15000, "
            "'mark', NULL, ?)",
            {crypto::newId(), budget, now - 49 * kHourMs});
    db.exec(
        "INSERT INTO cues (id, meeting_id, position_ms, kind, text, created_at) VALUES (?, ?, 42000, 'note', "
        "?, ?)",
        {crypto::newId(), budget, std::string("Check the travel budget with finance"), now - 49 * kHourMs});

    const std::string review =
        addMeeting(db, userId, "Onboarding design review", design, now - 26 * kHourMs, "ready");
    writeReady(db, review, std::nullopt, SampleContent::transcript(1));
    // The chat is kept as one JSON text in the meeting's row. The answer is dated 1 ms after the
    // question, so sorting by time keeps them in order.
    nlohmann::ordered_json chat = nlohmann::ordered_json::array();
    chat.push_back({{"id", crypto::newId()},
                    {"role", "user"},
                    {"content", "What did we decide about the filters?"},
                    {"createdAt", now - 25 * kHourMs}});
    chat.push_back({{"id", crypto::newId()},
                    {"role", "assistant"},
                    {"content", "From the transcript:\n• [0:12] You: We agreed to move the filters above the "
                                "results list."},
                    {"createdAt", now - 25 * kHourMs + 1}});
    db.exec("UPDATE meetings SET chat = ? WHERE id = ?", {chat.dump(), review});

    const std::string roadmap =
        addMeeting(db, userId, "Release roadmap planning", launch, now - 3 * kHourMs, "ready");
    addReady(ctx, roadmap, planning);
    const std::string sync =
        addMeeting(db, userId, "Engineering sync", std::nullopt, now - 5 * kHourMs, "ready");
    addReady(ctx, sync, call);

    // Shown as still processing; it has no recording, so no job ever finishes it.
    const std::string pending =
        addMeeting(db, userId, "Customer call", launch, now - 40 * 60 * 1000, "processing");
    // 21 minutes, set by hand because there is no transcript to take a length from.
    db.exec("UPDATE meetings SET duration_ms = 1260000 WHERE id = ?", {pending});

    const std::string failed =
        addMeeting(db, userId, "Interview recording", std::nullopt, now - 3 * 24 * kHourMs, "ready");
    writeError(
        db, failed, std::nullopt,
        "The recording could not be processed: it is not a WAV file. This development server reads WAV "
        "recordings only.");
    // 12 minutes 34 seconds, also set by hand as this meeting gets an error in place of a
    // transcript.
    db.exec("UPDATE meetings SET duration_ms = 754000 WHERE id = ?", {failed});

    const std::string old =
        addMeeting(db, userId, "Old planning meeting", std::nullopt, now - 20 * 24 * kHourMs, "ready");
    writeReady(db, old, std::nullopt, SampleContent::transcript(0));
    // A deleted meeting keeps its row and transcript; deleted_at marks it as deleted two days ago.
    db.exec("UPDATE meetings SET display_name = 'Old planning meeting', deleted_at = ? WHERE id = ?",
            {now - 2 * 24 * kHourMs, old});
}

} // namespace

void seedDemoAccount(ServerContext& ctx, const std::string& email, const std::string& passwordFile)
{
    const std::string password = readPassword(passwordFile);
    if (auto existing = Account::byEmail(ctx.db, email)) {
        // The stored hash is checked against the file's password, and a new one is written when it
        // differs or is missing. So changing the password file takes effect the next time this
        // runs, while an unchanged password keeps its hash.
        auto row = ctx.db.queryOne("SELECT password_hash FROM users WHERE id = ?", {existing->id});
        if (!row || row->isNull(0) || !crypto::verifyPassword(row->text(0), password))
            ctx.db.exec("UPDATE users SET password_hash = ? WHERE id = ?",
                        {crypto::hashPassword(password), existing->id});
        ctx.db.exec("UPDATE users SET verified = 1 WHERE id = ?", {existing->id});
        // The library of an existing account is left alone, so whatever was changed or deleted in
        // it stays that way.
        return;
    }
    NewAccount account;
    account.email = validatedEmail(email);
    account.name = "Demo User";
    account.password = password;
    account.verified = true;
    // Made before the library's transaction: the first start speaks and films them (seconds), later
    // seeds of the same data folder find them in the cache.
    DemoMedia media(ctx.config.dataDir + "/demo-media");
    const DemoRecording planning = planningRecording(media);
    const DemoRecording call = callRecording(media);
    // The account comes first because folders and meetings are stored under its id.
    const std::string id = createAccount(ctx.db, account);
    // Holds the database lock until the end, which is one more reason to have the slow recordings
    // finished by now: other threads wait for it.
    Transaction tx(ctx.db);
    seedLibrary(ctx, id, planning, call);
    tx.commit();
}

} // namespace vorlen::server
