#pragma once

#include <string>

namespace vorlen::test {

class DevServer;

struct UploadReply
{
    int status = 0;
    std::string body;
};

// Uploads a file the way the app does: a multipart form with "kind" then "file", with a
// Content-Length, streamed from disk.
UploadReply uploadFile(const DevServer& server, const std::string& token, const std::string& meetingId,
                       const std::string& kind, const std::string& path, const std::string& fileName,
                       const std::string& contentType);

} // namespace vorlen::test
