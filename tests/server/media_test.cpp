/*
 * Uploads recordings to a real server and downloads them again, checking content, memory use,
 * stored files and access between accounts. Each test gets its own server, account, meeting and
 * scratch directory. The large round trip never holds the whole file in the test: it hashes blocks
 * while writing and chunks while receiving, then compares the two hashes and the byte count.
 */
#include "dev_server.h"
#include "upload_helper.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <httplib.h>

using nlohmann::json;
using vorlen::test::DevServer;

namespace {

// Takes the hash so far and returns it extended by these bytes, so the result does not depend on
// how the data is cut up: hashing 1 MiB blocks and then network chunks of other sizes gives the
// same value. The cast to unsigned char matters where char is signed, since a byte of 0xFF would
// otherwise flip the upper bits too.
std::uint64_t fnv1a(std::uint64_t hash, const char* data, size_t length)
{
    for (size_t i = 0; i < length; ++i)
        hash = (hash ^ static_cast<unsigned char>(data[i])) * 1099511628211ULL;
    return hash;
}
constexpr std::uint64_t kFnvBasis = 1469598103934665603ULL;

// Peak resident memory of a process in kB (VmHWM).
long peakRssKb(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    // The line looks like "VmHWM:   51234 kB". substr(6) drops the label, and stol skips the
    // blanks and stops at the unit, giving 51234. The process must still be running for its status
    // to be readable.
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}

class MediaTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        token = server.signUp("media@example.test");
        meeting = server
                      .call("POST", "/v1/meetings", token,
                            json{{"displayName", "Media"},
                                 {"folderId", nullptr},
                                 {"includeCamera", true},
                                 {"includeSystemAudio", true}})
                      .body["id"];
        dir = vorlen::test::makeTempDir("vorlen-media-");
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    DevServer server;
    std::string token, meeting, dir;
};

TEST_F(MediaTest, LargeUploadRoundTripsByteIdenticalWithBoundedServerMemory)
{
    // 320 MB of pseudo-random bytes, hashed while written.
    const std::string path = dir + "/big-cam.mp4";
    const size_t total = 320ULL * 1024 * 1024;
    // The generator state must not start at zero, because shifts and XORs would keep it zero and
    // fill the file with zeros.
    std::uint64_t written = kFnvBasis, state = 0x9E3779B97F4A7C15ULL;
    {
        // The enclosing block closes the stream, so the whole file is flushed before the upload
        // reads it.
        std::ofstream out(path, std::ios::binary);
        std::vector<char> block(1 << 20);
        for (size_t done = 0; done < total; done += block.size()) {
            // Works in steps of 8 bytes; the block of 1048576 bytes divides evenly, so the last
            // copy ends exactly at its end. In the same way, 320 blocks make up the total.
            for (size_t i = 0; i < block.size(); i += 8) {
                state ^= state << 13;
                state ^= state >> 7;
                state ^= state << 17;
                std::memcpy(&block[i], &state, 8);
            }
            out.write(block.data(), static_cast<std::streamsize>(block.size()));
            written = fnv1a(written, block.data(), block.size());
        }
    }
    const auto uploaded =
        vorlen::test::uploadFile(server, token, meeting, "webcam", path, "big-cam.mp4", "video/mp4");
    ASSERT_EQ(uploaded.status, 200) << uploaded.body;

    std::uint64_t received = kFnvBasis;
    size_t receivedBytes = 0;
    std::string contentType;
    auto client = server.client();
    // The response handler returns false for any status but 200, which cancels the transfer and
    // makes the result false. An error page is thus never hashed as if it were media.
    auto result = client->Get(
        "/v1/meetings/" + meeting + "/media/webcam", {{"Authorization", "Bearer " + token}},
        [&](const httplib::Response& response) {
            contentType = response.get_header_value("Content-Type");
            return response.status == 200;
        },
        [&](const char* data, size_t length) {
            received = fnv1a(received, data, length);
            receivedBytes += length;
            return true;
        });
    ASSERT_TRUE(result);
    EXPECT_EQ(contentType, "video/mp4");
    EXPECT_EQ(receivedBytes, total);
    EXPECT_EQ(received, written);
    EXPECT_EQ(server.call("GET", "/v1/meetings/" + meeting, token).body["hasWebcam"], true);

    // Streaming keeps the server far below the size of the file.
    const long peak = peakRssKb(server.pid());
    // Rules out the -1 of a missing VmHWM line, which would pass the upper limit below.
    ASSERT_GT(peak, 0);
    // The limit is 102400 kB, under a third of the 320 MiB file. The peak covers both upload and
    // download, as the same process served them.
    EXPECT_LT(peak, 100 * 1024) << "peak RSS " << peak << " kB";
}

TEST_F(MediaTest, ReplacingAnUploadKeepsOneFileAndRejectsUnknownKinds)
{
    const std::string path = dir + "/a.wav";
    std::ofstream(path, std::ios::binary) << "RIFF-first";
    ASSERT_EQ(
        vorlen::test::uploadFile(server, token, meeting, "microphone", path, "a.wav", "audio/wav").status,
        200);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << "RIFF-second-version";
    ASSERT_EQ(
        vorlen::test::uploadFile(server, token, meeting, "microphone", path, "a.wav", "audio/wav").status,
        200);
    const auto download = server.call("GET", "/v1/meetings/" + meeting + "/media/microphone", token);
    EXPECT_EQ(download.raw, "RIFF-second-version");

    // One file is left after two uploads of the same kind; a first version kept beside the second
    // would make it two.
    size_t files = 0;
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator(server.dataDir() + "/data/media"))
        ++files;
    EXPECT_EQ(files, 1u);

    const auto unknown =
        vorlen::test::uploadFile(server, token, meeting, "../../etc/passwd", path, "x", "audio/wav");
    EXPECT_EQ(unknown.status, 400);
    EXPECT_NE(unknown.body.find("\"error\""), std::string::npos);
    const auto evilName = vorlen::test::uploadFile(server, token, meeting, "system", path,
                                                   "../../../escape.wav", "text/html; x=\"");
    EXPECT_EQ(evilName.status, 200);
    EXPECT_FALSE(std::filesystem::exists(server.dataDir() + "/escape.wav"));
    // Parameters of the part's content type are dropped; downloads are never sniffed.
    auto client = server.client();
    auto system =
        client->Get("/v1/meetings/" + meeting + "/media/system", {{"Authorization", "Bearer " + token}});
    ASSERT_TRUE(system);
    EXPECT_EQ(system->get_header_value("Content-Type"), "text/html");
    EXPECT_EQ(system->get_header_value("X-Content-Type-Options"), "nosniff");
}

TEST_F(MediaTest, UploadToAnotherAccountsMeetingIsRefusedAndReadable)
{
    const std::string other = server.signUp("other@example.test");
    const std::string path = dir + "/a.wav";
    // Within what the server reads past a refusal before it closes, so this client, which reads
    // no answer before it has sent its whole body, sees the refusal.
    std::ofstream(path, std::ios::binary) << std::string(256 * 1024, 'x');
    const auto reply =
        vorlen::test::uploadFile(server, other, meeting, "microphone", path, "a.wav", "audio/wav");
    EXPECT_EQ(reply.status, 404);
    EXPECT_NE(reply.body.find("Meeting not found"), std::string::npos);
    // Asked with the owner's token, since the refused upload must also leave no trace in the
    // meeting itself.
    EXPECT_EQ(server.call("GET", "/v1/meetings/" + meeting, token).body["hasMicrophone"], false);
}

} // namespace
