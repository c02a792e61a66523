/*
 * Builds a multipart request around a file on disk and streams it, so that the file is never held
 * in memory as a whole. The body is three pieces in a row, head, file bytes and tail, and the
 * content callback works out from the offset which piece to send next.
 */
#include "upload_helper.h"

#include "dev_server.h"

#include <filesystem>
#include <fstream>
#include <httplib.h>
#include <memory>

namespace vorlen::test {

UploadReply uploadFile(const DevServer& server, const std::string& token, const std::string& meetingId,
                       const std::string& kind, const std::string& path, const std::string& fileName,
                       const std::string& contentType)
{
    // The boundary must not occur in the uploaded bytes, or the form would be split there.
    const std::string boundary = "vorlenTestBoundary7d1e";
    const std::string head = "--" + boundary + "\r\nContent-Disposition: form-data; name=\"kind\"\r\n\r\n" +
                             kind + "\r\n--" + boundary +
                             "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"" + fileName +
                             "\"\r\nContent-Type: " + contentType + "\r\n\r\n";
    const std::string tail = "\r\n--" + boundary + "--\r\n";
    // The size is needed before sending, since the Content-Length is the sum of the three pieces.
    const size_t fileSize = std::filesystem::file_size(path);
    auto file = std::make_shared<std::ifstream>(path, std::ios::binary);
    auto client = server.client();
    httplib::Headers headers = {{"Authorization", "Bearer " + token}};
    auto result = client->Post(
        "/v1/meetings/" + meetingId + "/media", headers, head.size() + fileSize + tail.size(),
        [&, file](size_t offset, size_t length, httplib::DataSink& sink) {
            // Each call writes from one piece only and may write less than asked; the client then
            // calls again with the advanced offset.
            if (offset < head.size())
                return sink.write(head.data() + offset, std::min(length, head.size() - offset));
            if (offset < head.size() + fileSize) {
                char buffer[256 * 1024];
                // With a head of 200 bytes and a file of 1000, offset 1150 seeks to 950 and at
                // most 50 bytes are read, so the tail is not touched.
                file->seekg(static_cast<std::streamoff>(offset - head.size()));
                file->read(buffer, static_cast<std::streamsize>(std::min<size_t>(
                                       {length, sizeof buffer, head.size() + fileSize - offset})));
                return sink.write(buffer, static_cast<size_t>(file->gcount()));
            }
            const size_t at = offset - head.size() - fileSize;
            return sink.write(tail.data() + at, std::min(length, tail.size() - at));
        },
        "multipart/form-data; boundary=" + boundary);
    // Without a response the status stays 0, which no HTTP answer has.
    if (!result)
        return {};
    return {result->status, result->body};
}

} // namespace vorlen::test
