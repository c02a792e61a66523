/*
 * Checks what the server keeps on disk when uploads are empty, cut short, or followed by a kill.
 * Every test starts with one good microphone recording, then uploads something else and compares
 * the recording served by the API with the expected bytes. Counting the entries of the media and
 * work folders shows whether a stray file stayed behind, which the API alone would not reveal.
 */
#include "dev_server.h"
#include "raw_http.h"
#include "upload_helper.h"

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using nlohmann::json;
using vorlen::test::DevServer;

namespace fs = std::filesystem;

namespace {

// Writes the lowest byte first, as WAV headers require: 16000 is 0x3E80 and becomes 80 3E 00 00.
void put32(std::string& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void put16(std::string& out, std::uint16_t v)
{
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>(v >> 8));
}

// A 16 kHz mono 16-bit WAV with `samples` samples; `declared` overrides the data size in the header.
std::string wav(size_t samples, std::optional<std::uint32_t> declared = std::nullopt)
{
    // The header takes 44 bytes, and the RIFF size leaves out the first 8. For 8000 samples the
    // data is 16000 bytes, the RIFF size 16036 and the whole file 16044.
    std::string out = "RIFF";
    put32(out, static_cast<std::uint32_t>(36 + samples * 2));
    out += "WAVEfmt ";
    put32(out, 16);
    put16(out, 1);
    put16(out, 1);
    put32(out, 16000);
    put32(out, 32000);
    put16(out, 2);
    put16(out, 16);
    out += "data";
    // Only this field follows `declared`; the RIFF size and the samples still follow `samples`, so
    // the header can contradict the content.
    put32(out, declared.value_or(static_cast<std::uint32_t>(samples * 2)));
    // The values climb by 37 and wrap at 16 bits: sample 1771 is 65527 and sample 1772 is 28.
    // Varied samples let a comparison notice shifted or missing data.
    for (size_t i = 0; i < samples; ++i)
        put16(out, static_cast<std::uint16_t>(i * 37));
    return out;
}

// Counts the top level only, so a folder counts as one whatever it holds.
size_t entriesIn(const std::string& dir)
{
    size_t count = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir))
        ++count;
    return count;
}

class UploadSafetyTest : public ::testing::Test
{
protected:
    // Leaves exactly one stored file, the baseline for the counts in the tests.
    void SetUp() override
    {
        token = server.signUp("uploads@example.test");
        meeting = server
                      .call("POST", "/v1/meetings", token,
                            json{{"displayName", "Uploads"},
                                 {"folderId", nullptr},
                                 {"includeCamera", true},
                                 {"includeSystemAudio", false}})
                      .body["id"];
        dir = vorlen::test::makeTempDir("vorlen-uploads-");
        original = wav(8000);
        ASSERT_EQ(upload("microphone", original).status, 200);
    }
    void TearDown() override { fs::remove_all(dir); }

    vorlen::test::UploadReply upload(const std::string& kind, const std::string& bytes)
    {
        const std::string path = dir + "/file";
        // The temporary stream closes at the end of this statement, so the file is complete before
        // uploadFile() measures it. Truncating lets each upload reuse the same path.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
        return vorlen::test::uploadFile(server, token, meeting, kind, path, "file.wav", "audio/wav");
    }
    std::string microphone() const
    {
        return server.call("GET", "/v1/meetings/" + meeting + "/media/microphone", token).raw;
    }
    std::string media() const { return server.dataDir() + "/data/media"; }
    std::string work() const { return server.dataDir() + "/data/work"; }

    DevServer server;
    std::string token, meeting, dir, original;
};

// The bytes are a std::string because WAV headers contain zero bytes, which would end a C string
// early.
struct EmptyUpload
{
    const char* name;
    const char* kind;
    std::string bytes;
};

std::ostream& operator<<(std::ostream& out, const EmptyUpload& e)
{
    return out << e.name;
}

class EmptyUploadTest : public UploadSafetyTest, public ::testing::WithParamInterface<EmptyUpload>
{};

TEST_P(EmptyUploadTest, IsRefusedAndKeepsTheEarlierRecording)
{
    const auto reply = upload(GetParam().kind, GetParam().bytes);
    EXPECT_EQ(reply.status, 400) << reply.body;
    EXPECT_EQ(json::parse(reply.body, nullptr, false)["code"], "INVALID_UPLOAD");
    // The refused file was sent for a meeting that already has a recording, which must come back
    // byte for byte.
    EXPECT_EQ(microphone(), original);
    EXPECT_EQ(entriesIn(media()), 1u);
    EXPECT_EQ(entriesIn(work()), 0u);
}

// wav(0) is a bare 44-byte header. The second row declares 64000 data bytes with none following,
// and the third is cut to 36 bytes, which drops the "data" tag and its size. The webcam row shows
// that an empty video is refused too.
INSTANTIATE_TEST_SUITE_P(
    Files, EmptyUploadTest,
    ::testing::Values(EmptyUpload{"HeaderOnly", "microphone", wav(0)},
                      EmptyUpload{"HeaderClaimingData", "microphone", wav(0, 64000)},
                      EmptyUpload{"HeaderWithoutDataChunk", "microphone", wav(0).substr(0, 36)},
                      EmptyUpload{"NoBytes", "microphone", ""}, EmptyUpload{"NoVideoBytes", "webcam", ""}),
    [](const ::testing::TestParamInfo<EmptyUpload>& info) { return std::string(info.param.name); });

TEST_F(UploadSafetyTest, ARecordingWithAnUnfinishedHeaderIsStillAccepted)
{
    // An interrupted recorder leaves the size at 0 although samples follow.
    const std::string unfinished = wav(100, 0);
    // The file declares 0 data bytes but carries 200, so acceptance has to depend on the bytes
    // present and not on the declared size.
    ASSERT_EQ(upload("microphone", unfinished).status, 200);
    EXPECT_EQ(microphone(), unfinished);
    EXPECT_EQ(entriesIn(media()), 1u);
}

TEST_F(UploadSafetyTest, AnUploadCutShortKeepsTheEarlierRecordingAndLeavesNoFile)
{
    const std::string boundary = "cutBoundary";
    // The replacement is 32044 bytes, far more than the form text around it, so half of the body
    // ends inside the recording, after "kind" and the file's headers have arrived. The
    // Content-Length still announces the full body.
    const std::string replacement = wav(16000);
    const std::string body = "--" + boundary +
                             "\r\nContent-Disposition: form-data; name=\"kind\"\r\n\r\nmicrophone\r\n--" +
                             boundary +
                             "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"m.wav\"\r\n"
                             "Content-Type: audio/wav\r\n\r\n" +
                             replacement + "\r\n--" + boundary + "--\r\n";
    // Half of the body, then the client hangs up; the exchange ends once the server has given up.
    vorlen::test::rawExchange(server.port(),
                              "POST /v1/meetings/" + meeting +
                                  "/media HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                  "Authorization: Bearer " +
                                  token + "\r\nContent-Type: multipart/form-data; boundary=" + boundary +
                                  "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" +
                                  body.substr(0, body.size() / 2),
                              true);
    EXPECT_EQ(microphone(), original);
    EXPECT_EQ(entriesIn(media()), 1u);
    EXPECT_EQ(entriesIn(work()), 0u);
}

TEST_F(UploadSafetyTest, AStartAfterAKillRemovesWhatTheKilledRunLeftBehind)
{
    // Gives the meeting a second stored file, so that the cleanup has to keep more than one.
    ASSERT_EQ(upload("webcam", "video bytes").status, 200);
    ::kill(server.pid(), SIGKILL);
    // What a run killed mid-upload, mid-replacement or mid-processing leaves: a partial upload, a
    // processing folder, and a stored file no row names.
    std::ofstream(work() + "/upload-5b1c2d3e-0000-4000-8000-000000000001.part", std::ios::binary)
        << "partial";
    // The leftovers are placed while no server runs, so that the next start is what finds them.
    fs::create_directories(work() + "/0f0e0d0c-0000-4000-8000-000000000002");
    std::ofstream(work() + "/0f0e0d0c-0000-4000-8000-000000000002/microphone.wav") << "scratch";
    std::ofstream(media() + "/7a7a7a7a-0000-4000-8000-000000000003", std::ios::binary) << "orphan";
    // Two files with rows and one without.
    ASSERT_EQ(entriesIn(media()), 3u);

    server.restart();
    EXPECT_EQ(entriesIn(work()), 0u);
    // Only the orphan is gone; the two reads at the end prove that the right files were kept.
    EXPECT_EQ(entriesIn(media()), 2u);
    EXPECT_FALSE(fs::exists(media() + "/7a7a7a7a-0000-4000-8000-000000000003"));
    EXPECT_EQ(microphone(), original);
    EXPECT_EQ(server.call("GET", "/v1/meetings/" + meeting + "/media/webcam", token).raw, "video bytes");
}

TEST_F(UploadSafetyTest, AGoodReplacementStillReplaces)
{
    // Shorter than the original, 8044 bytes against 16044, so leftover bytes of the old recording
    // would show in the comparison.
    const std::string second = wav(4000);
    ASSERT_EQ(upload("microphone", second).status, 200);
    EXPECT_EQ(microphone(), second);
    // One file means that the replaced recording was removed from disk as well.
    EXPECT_EQ(entriesIn(media()), 1u);
    EXPECT_EQ(entriesIn(work()), 0u);
}

} // namespace
