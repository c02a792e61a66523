// The reference server killed outright (SIGKILL) in the middle of a streamed upload and in the
// middle of a processing job, then started again on the same data: nothing half-written stays
// behind, every media row names a file and every file has a row, and the job is done after all.
#include "dev_server.h"
#include "server/core/database.h"
#include "upload_helper.h"

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <set>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using nlohmann::json;
using vorlen::test::DevServer;

namespace fs = std::filesystem;

namespace {

void put(std::string& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// Mono 16-bit 16 kHz: `seconds` of a tone that alternates with silence each second, so that the
// analysis finds speech in it.
std::string toneWav(int seconds)
{
    const std::uint32_t samples = 16000u * static_cast<std::uint32_t>(seconds);
    std::string out = "RIFF";
    put(out, 36 + samples * 2, 4);
    out += "WAVEfmt ";
    put(out, 16, 4);
    put(out, 1, 2);
    put(out, 1, 2);
    put(out, 16000, 4);
    put(out, 32000, 4);
    put(out, 2, 2);
    put(out, 16, 2);
    out += "data";
    put(out, samples * 2, 4);
    for (std::uint32_t i = 0; i < samples; ++i) {
        const bool loud = (i / 16000) % 2 == 0;
        const int value = loud ? static_cast<int>(12000 * ((i / 20) % 2 == 0 ? 1 : -1)) : 0;
        put(out, static_cast<std::uint32_t>(static_cast<std::uint16_t>(value)), 2);
    }
    return out;
}

// Polls a condition of the server's state; gives up (false) only after a long while, as a guard
// against a hang, not as a measure of speed.
bool waitFor(const std::function<bool()>& condition)
{
    for (int i = 0; i < 15000; ++i) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return condition();
}

std::set<std::string> namesIn(const std::string& dir)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.insert(entry.path().filename().string());
    return names;
}

// A client that sends the start of an upload and then stalls with the connection open.
class StalledUpload
{
public:
    StalledUpload(int port, const std::string& head, const std::string& partOfBody)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        m_connected = ::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        const std::string bytes = head + partOfBody;
        for (std::size_t sent = 0; m_connected && sent < bytes.size();) {
            const ssize_t n = ::send(m_fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                m_connected = false;
            else
                sent += static_cast<std::size_t>(n);
        }
    }
    ~StalledUpload() { ::close(m_fd); }
    bool sent() const { return m_connected; }

private:
    int m_fd = -1;
    bool m_connected = false;
};

class ServerKillTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        token = server.signUp("killed@example.test");
        meeting = server
                      .call("POST", "/v1/meetings", token,
                            json{{"displayName", "Killed"},
                                 {"folderId", nullptr},
                                 {"includeCamera", false},
                                 {"includeSystemAudio", false}})
                      .body["id"];
        dir = vorlen::test::makeTempDir("vorlen-kill-");
        original = toneWav(4);
        const std::string path = dir + "/original.wav";
        std::ofstream(path, std::ios::binary) << original;
        ASSERT_EQ(vorlen::test::uploadFile(server, token, meeting, "microphone", path, "mic.wav", "audio/wav")
                      .status,
                  200);
    }
    void TearDown() override { fs::remove_all(dir); }

    std::string media() const { return server.dataDir() + "/data/media"; }
    std::string work() const { return server.dataDir() + "/data/work"; }
    std::string microphone() const
    {
        return server.call("GET", "/v1/meetings/" + meeting + "/media/microphone", token).raw;
    }
    std::string status() const
    {
        return server.call("GET", "/v1/meetings/" + meeting, token).body["meeting"].value("status", "");
    }

    void kill()
    {
        ASSERT_EQ(::kill(server.pid(), SIGKILL), 0);
        server.restart(); // reaps the killed process, then starts on the same data
    }

    // Every media row names a file in the media folder, and every file there has a row. Read with
    // the server stopped, so that the database is at rest.
    void expectMediaMatchesRows()
    {
        server.stop();
        std::set<std::string> rows;
        {
            vorlen::server::Database db(server.dataDir() + "/data/vorlen.db");
            for (const auto& row : db.query("SELECT file_id FROM media"))
                rows.insert(row.text(0));
        }
        EXPECT_EQ(rows, namesIn(media()));
        EXPECT_TRUE(namesIn(work()).empty());
        server.restart();
    }

    DevServer server;
    std::string token, meeting, dir, original;
};

TEST_F(ServerKillTest, AKillDuringAStreamedUploadLeavesNoPartialFileAndKeepsTheEarlierRecording)
{
    const std::string boundary = "killBoundary";
    const std::string replacement = toneWav(30);
    const std::string body = "--" + boundary +
                             "\r\nContent-Disposition: form-data; name=\"kind\"\r\n\r\nmicrophone\r\n--" +
                             boundary +
                             "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"m.wav\"\r\n"
                             "Content-Type: audio/wav\r\n\r\n" +
                             replacement + "\r\n--" + boundary + "--\r\n";
    const std::string head = "POST /v1/meetings/" + meeting +
                             "/media HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " + token +
                             "\r\nContent-Type: multipart/form-data; boundary=" + boundary +
                             "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n";
    {
        StalledUpload upload(server.port(), head, body.substr(0, body.size() / 2));
        ASSERT_TRUE(upload.sent());
        // The server has begun to store the upload: its partial file is there and growing.
        ASSERT_TRUE(waitFor([&] {
            for (const auto& name : namesIn(work()))
                if (name.ends_with(".part") && fs::file_size(work() + "/" + name) > 0)
                    return true;
            return false;
        }));
        kill();
    }
    EXPECT_TRUE(namesIn(work()).empty());
    EXPECT_EQ(namesIn(media()).size(), 1u);
    EXPECT_EQ(microphone(), original);
    expectMediaMatchesRows();

    // The server takes the next upload as usual.
    const std::string path = dir + "/replacement.wav";
    std::ofstream(path, std::ios::binary) << replacement;
    ASSERT_EQ(
        vorlen::test::uploadFile(server, token, meeting, "microphone", path, "mic.wav", "audio/wav").status,
        200);
    EXPECT_EQ(microphone(), replacement);
    expectMediaMatchesRows();
}

TEST_F(ServerKillTest, AKillHalfwayThroughAJobLeavesNoScratchAndTheJobFinishesAfterTheRestart)
{
    ASSERT_EQ(server.call("POST", "/__test/processing", "", json{{"pauseMidJob", true}}).status, 200);
    const auto started = server.call("POST", "/v1/meetings/" + meeting + "/process", token);
    ASSERT_EQ(started.status / 100, 2) << started.raw;
    const std::string jobId = started.body.value("jobId", "");
    ASSERT_FALSE(jobId.empty());
    ASSERT_TRUE(
        waitFor([&] { return server.call("GET", "/__test/processing").body.value("pausedMidJob", false); }));
    // The job is halfway: its scratch folder holds the analysed track.
    ASSERT_TRUE(fs::exists(work() + "/" + jobId + "/microphone.wav"));
    EXPECT_EQ(status(), "processing");

    kill(); // the new run does not pause, and its job may already be under way: the scratch
            // folder is checked once the server is at rest
    ASSERT_TRUE(waitFor([&] { return status() != "processing"; }));
    const json bundle = server.call("GET", "/v1/meetings/" + meeting, token).body;
    EXPECT_EQ(bundle["meeting"]["status"], "ready") << bundle.dump();
    EXPECT_NEAR(bundle["meeting"]["durationMs"].get<double>(), 4000, 100);
    EXPECT_TRUE(bundle.contains("transcript"));
    EXPECT_EQ(microphone(), original);
    expectMediaMatchesRows();
}

} // namespace
