/*
 * Receives a meeting's recordings as multipart uploads and streams them back. An upload passes
 * from checks on the request to a scratch file, then to checks on the finished file, and last to a
 * move into the media folder in step with its database row. A counter of running uploads is shared
 * by the request threads and caps how many bodies are read at once. A download looks up the row,
 * opens the file and hands it to the HTTP library, which pulls it in blocks after the handler has
 * returned.
 */
#include "server/media/media_routes.h"

#include "server/accounts/account.h"
#include "server/app/server_context.h"
#include "server/core/crypto.h"
#include "server/core/database.h"
#include "server/http/api_error.h"
#include "server/http/request_limits.h"
#include "server/http/responses.h"
#include "server/http/upload_throttle.h"
#include "server/media/media_content.h"
#include "server/media/media_store.h"
#include "server/meetings/meeting_record.h"
#include "server/testhooks/request_log.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <httplib.h>
#include <memory>
#include <nlohmann/json.hpp>

namespace vorlen::server {

namespace {

using Req = httplib::Request;
using Res = httplib::Response;

std::string defaultContentType(const std::string& kind)
{
    return kind == "webcam" ? "video/mp4" : "audio/wav";
}

// The part's media type without parameters, lower-cased; empty when it is not a plain type/subtype.
std::string normalisedContentType(std::string type)
{
    type = type.substr(0, type.find(';'));
    type.erase(std::remove_if(type.begin(), type.end(), [](unsigned char c) { return std::isspace(c); }),
               type.end());
    std::transform(type.begin(), type.end(), type.begin(), [](unsigned char c) { return std::tolower(c); });
    const auto slash = type.find('/');
    // Both sides of the slash must be non-empty: "audio/" has size 6 and its slash at 5, so 5 + 1
    // == 6 and it is refused.
    if (slash == std::string::npos || slash == 0 || slash + 1 == type.size() || type.size() > 100)
        return {};
    for (char c : type)
        if (!(std::isalnum(static_cast<unsigned char>(c)) ||
              std::string("/!#$&^_.+-").find(c) != std::string::npos))
            return {};
    return type;
}

struct FileCloser
{
    void operator()(std::FILE* f) const
    {
        // A shared_ptr built from a null pointer and a deleter still calls that deleter, and
        // fclose must not be given null.
        if (f)
            std::fclose(f);
    }
};

// A missing or non-numeric header gives 0, which passes the size check; the count kept while the
// body arrives then enforces the limit.
std::uint64_t contentLength(const Req& req)
{
    return std::strtoull(req.get_header_value("Content-Length").c_str(), nullptr, 10);
}

// Uploads run long; a few workers always stay free for everything else.
std::atomic<int> g_uploads{0};

// Counts one upload for as long as it lives. fetch_add returns the earlier value, so with a limit
// of 3 the callers that see 0, 1 and 2 get in and one that sees 3 does not. A refused slot has
// been counted too, which is why the destructor subtracts in both cases; a copy would subtract
// twice, so copying is deleted.
struct UploadSlot
{
    UploadSlot() : taken(g_uploads.fetch_add(1) < limits::maxConcurrentUploads) {}
    ~UploadSlot() { g_uploads.fetch_sub(1); }
    UploadSlot(const UploadSlot&) = delete;
    UploadSlot& operator=(const UploadSlot&) = delete;
    const bool taken;
};

void handleUpload(ServerContext& ctx, const Req& req, Res& res, const httplib::ContentReader& reader)
{
    // A refused upload's body is left unread: the answer goes out and the connection closes.
    res.set_header("Connection", "close");
    const Account caller = authenticate(ctx.db, req);
    const std::string meetingId = writableMeeting(ctx.db, caller, req.matches[1]).text(mcol::Id);
    if (!req.is_multipart_form_data())
        throw badRequest("Upload the file as multipart/form-data with the fields \"kind\" and \"file\"",
                         "INVALID_UPLOAD");
    if (contentLength(req) > limits::maxMediaBytes)
        throw ApiError(413, "PAYLOAD_TOO_LARGE", "The file is too large");
    const UploadSlot slot;
    if (!slot.taken)
        throw ApiError(503, "SERVER_BUSY", "The server is receiving too many uploads; try again in a moment");
    // From here on the body is read, so the connection may be kept for further requests.
    res.headers.erase("Connection");

    // Written in the scratch folder and moved into place only once complete, so a failed or
    // interrupted upload never touches the meeting's earlier file; a start clears what a killed
    // run left there.
    const std::string fileId = crypto::newId();
    const std::string partPath = ctx.workDir + "/upload-" + fileId + ".part";
    std::unique_ptr<std::FILE, FileCloser> out;
    std::string current, kind, contentType, fileName;
    std::uint64_t written = 0;
    int fileParts = 0;
    bool failed = false;
    // The first callback runs at the start of each part, the second for each block of its data,
    // and `current` links the two. Returning false from either stops the reading; `failed` then
    // tells a size or storage error from a malformed form.
    const bool complete = reader(
        [&](const httplib::MultipartFormData& part) {
            current = part.name;
            if (current == "file") {
                if (++fileParts > 1)
                    return false;
                contentType = part.content_type;
                fileName = part.filename;
                out.reset(std::fopen(partPath.c_str(), "wb"));
                if (!out) {
                    failed = true;
                    return false;
                }
            } else if (current == "kind") {
                kind.clear();
            }
            return true;
        },
        [&](const char* data, size_t length) {
            if (ctx.uploadThrottle)
                ctx.uploadThrottle->take(length);
            if (current == "file") {
                written += length;
                // The count goes up before the write, so the block that crosses the limit never
                // reaches the disk.
                if (written > limits::maxMediaBytes || std::fwrite(data, 1, length, out.get()) != length) {
                    failed = true;
                    return false;
                }
            } else if (current == "kind") {
                kind.append(data, length);
                if (kind.size() > 64)
                    return false;
            }
            return true;
        });
    // A full disk may show only when buffered data is flushed, so this result counts like a failed
    // fwrite. The stream is closed next, before the file is inspected, moved or removed.
    const bool flushed = out && std::fflush(out.get()) == 0;
    out.reset();
    auto discard = [&] {
        std::error_code ignored;
        std::filesystem::remove(partPath, ignored);
    };
    // Both kinds of failure set the same flag; the size test goes first so that an oversized file
    // is answered with 413 and not 500.
    if (failed && written > limits::maxMediaBytes) {
        discard();
        throw ApiError(413, "PAYLOAD_TOO_LARGE", "The file is too large");
    }
    // Without a file part `out` is null and `flushed` is false, so the flush counts only when
    // fileParts is 1; otherwise a form lacking its file would get 500 instead of 400.
    if (failed || (fileParts == 1 && !flushed)) {
        discard();
        throw ApiError(500, "STORAGE_FAILED", "The server could not store the file");
    }
    if (!complete || fileParts != 1) {
        discard();
        throw badRequest("The upload needs exactly one \"file\" part and a \"kind\" field", "INVALID_UPLOAD");
    }
    if (!isMediaKind(kind)) {
        discard();
        throw badRequest("Unknown media kind; use microphone, system or webcam", "INVALID_KIND");
    }
    if (!hasMediaData(partPath)) {
        discard();
        throw badRequest("The file holds no recording (nothing after its header)", "INVALID_UPLOAD");
    }
    std::string type = normalisedContentType(contentType);
    // The audio tracks are what the server reads itself; a video is stored as it came.
    const auto mismatch = kind == "webcam" ? std::nullopt : contentMismatch(partPath, type);
    if (mismatch) {
        discard();
        throw ApiError(415, "CONTENT_MISMATCH", *mismatch);
    }
    if (type.empty() || type == "application/octet-stream")
        type = defaultContentType(kind);

    std::optional<std::string> replaced;
    {
        Transaction tx(ctx.db);
        if (!ctx.db.queryOne("SELECT 1 FROM meetings WHERE id = ?", {meetingId})) {
            discard();
            throw notFound("Meeting not found", "MEETING_NOT_FOUND");
        }
        if (auto old = ctx.db.queryOne("SELECT file_id FROM media WHERE meeting_id = ? AND kind = ?",
                                       {meetingId, kind}))
            replaced = old->text(0);
        std::error_code moved;
        // The new file has its own id, so the move leaves the earlier one untouched while the new
        // row is not yet committed.
        std::filesystem::rename(partPath, ctx.mediaDir + "/" + fileId, moved);
        if (moved) {
            discard();
            throw ApiError(500, "STORAGE_FAILED", "The server could not store the file");
        }
        try {
            ctx.db.exec(
                "INSERT OR REPLACE INTO media (meeting_id, kind, file_id, content_type, size, uploaded_at) "
                "VALUES (?, ?, ?, ?, ?, ?)",
                {meetingId, kind, fileId, type, static_cast<std::int64_t>(written), crypto::nowMs()});
            ctx.db.exec("UPDATE meetings SET updated_at = ? WHERE id = ?", {crypto::nowMs(), meetingId});
            tx.commit();
        } catch (...) {
            // The rows stay as they were, so the new file is nobody's.
            std::error_code ignored;
            std::filesystem::remove(ctx.mediaDir + "/" + fileId, ignored);
            throw;
        }
    }
    // The old file goes only after the commit: removed sooner, it would be missing for the old row
    // if the commit failed. An error here is ignored because the new recording is already stored.
    if (replaced) {
        std::error_code ignored;
        std::filesystem::remove(ctx.mediaDir + "/" + *replaced, ignored);
    }
    if (ctx.requestLog)
        ctx.requestLog->addUpload(meetingId, kind, fileName, contentType, written);
    nlohmann::ordered_json result;
    result["meetingId"] = meetingId;
    result["kind"] = kind;
    result["contentType"] = type;
    result["size"] = written;
    sendJson(res, result);
}

void handleDownload(ServerContext& ctx, const Req& req, Res& res)
{
    const Account caller = authenticate(ctx.db, req);
    const std::string meetingId = readableMeeting(ctx.db, caller, req.matches[1]).text(mcol::Id);
    const std::string kind = req.matches[2];
    if (!isMediaKind(kind))
        throw badRequest("Unknown media kind; use microphone, system or webcam", "INVALID_KIND");
    auto media = findMedia(ctx.db, ctx.mediaDir, meetingId, kind);
    if (!media)
        throw notFound("The meeting has no " + kind + " recording", "MEDIA_NOT_FOUND");
    // Opened before any response content is set, so a row whose file is gone still gets a 404. The
    // provider's copy of the shared pointer keeps the stream open after this handler returns.
    auto file = std::shared_ptr<std::FILE>(std::fopen(media->path.c_str(), "rb"), FileCloser());
    if (!file)
        throw notFound("The meeting has no " + kind + " recording", "MEDIA_NOT_FOUND");
    res.set_header("X-Content-Type-Options", "nosniff");
    res.set_content_provider(static_cast<size_t>(media->size), media->contentType,
                             [file](size_t offset, size_t length, httplib::DataSink& sink) {
                                 char buffer[64 * 1024];
                                 if (fseeko(file.get(), static_cast<off_t>(offset), SEEK_SET) != 0)
                                     return false;
                                 // Each call sends one block of at most 65536 bytes and the
                                 // library asks again at the next offset: 150000 bytes go out as
                                 // 65536, 65536 and 18928.
                                 const size_t wanted = std::min(length, sizeof buffer);
                                 const size_t got = std::fread(buffer, 1, wanted, file.get());
                                 // A file shorter than its recorded size ends the response here
                                 // instead of making no progress.
                                 if (got == 0)
                                     return false;
                                 return sink.write(buffer, got);
                             });
}

} // namespace

// The handlers hold `ctx` by reference, so it must outlive the server.
void registerMediaRoutes(httplib::Server& server, ServerContext& ctx)
{
    server.Post(R"(/v1/meetings/([^/]+)/media)",
                [&ctx](const Req& req, Res& res, const httplib::ContentReader& reader) {
                    handleUpload(ctx, req, res, reader);
                });
    server.Get(R"(/v1/meetings/([^/]+)/media/([^/]+))",
               [&ctx](const Req& req, Res& res) { handleDownload(ctx, req, res); });
}

} // namespace vorlen::server
