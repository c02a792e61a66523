/*
 * Checks that recordings compressed to MP3 by the client's own encoder survive the server:
 * decoding, speech detection, upload and processing. Test signals are WAV files built in memory
 * with bursts of tone, written to a temporary directory and compressed from there. Some tests call
 * the server's readers and analysis directly and compare the MP3 with its WAV source; the others
 * go through a running server and check that an upload is taken or refused by what its bytes are,
 * and that an accepted one is kept and processed.
 */
#include "dev_server.h"
#include "server/processing/mp3_reader.h"
#include "server/processing/track_analysis.h"
#include "server/processing/wav_reader.h"
#include "upload_helper.h"
#include "vorlen_media/mp3_audio_encoder.h"
#include "vorlen_media/recording_compressor.h"

#include <QString>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>

using nlohmann::json;
using vorlen::test::DevServer;

namespace {

// Appends the lowest `bytes` bytes of the value, least significant first, whatever the machine's
// own order: 44100 (0xAC44) in four bytes becomes 44 AC 00 00.
void put(std::string& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// 16-bit PCM at `rate` with `channels`: one-second bursts of a 300 Hz tone, then silence.
std::string burstWav(std::uint32_t rate, std::uint16_t channels, double seconds)
{
    // A part of a frame is dropped. At 44100 Hz, 5.5 seconds make 242550 frames, which in mono are
    // 485100 data bytes and a RIFF size of 485136.
    const auto frames = static_cast<std::uint32_t>(rate * seconds);
    std::string out = "RIFF";
    put(out, 36 + frames * 2 * channels, 4);
    out += "WAVEfmt ";
    put(out, 16, 4);
    put(out, 1, 2);
    put(out, channels, 2);
    put(out, rate, 4);
    put(out, rate * 2 * channels, 4);
    put(out, 2 * channels, 2);
    put(out, 16, 2);
    out += "data";
    put(out, frames * 2 * channels, 4);
    for (std::uint32_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / rate;
        // Seconds with an even number are loud. A signal of 5.5 seconds has tone in 0-1, 2-3 and
        // 4-5 and ends with half a second of silence. Each channel gets the same sample.
        const bool loud = static_cast<int>(t) % 2 == 0;
        const auto v = static_cast<std::int16_t>(loud ? 9000 * std::sin(2 * M_PI * 300 * t) : 0);
        for (int c = 0; c < channels; ++c)
            put(out, static_cast<std::uint16_t>(v), 2);
    }
    return out;
}

class CompressedAudioTest : public ::testing::Test
{
protected:
    void SetUp() override { dir = vorlen::test::makeTempDir("vorlen-mp3-"); }
    void TearDown() override { std::filesystem::remove_all(dir); }

    std::string write(const std::string& name, const std::string& bytes) const
    {
        // An existing file of the same name is replaced, and the temporary stream is closed before
        // the path is returned.
        std::ofstream(dir + "/" + name, std::ios::binary) << bytes;
        return dir + "/" + name;
    }
    // The client's own compression of a WAV.
    std::string compress(const std::string& wav) const
    {
        vorlen::Mp3AudioEncoder encoder;
        // The compressor takes a cancel flag; this one stays false, so the compression is never
        // interrupted.
        const std::atomic<bool> cancelled{false};
        return vorlen::RecordingCompressor::compress(QString::fromStdString(wav),
                                                     QString::fromStdString(wav + ".mp3"), encoder, cancelled)
            .toStdString();
    }

    std::string dir;
};

TEST_F(CompressedAudioTest, TheClientsMp3IsDecodedToTheRecordedDurationAndSpeech)
{
    for (const auto& [rate, channels] : {std::pair<std::uint32_t, std::uint16_t>{44100, 1}, {48000, 2}}) {
        SCOPED_TRACE(rate);
        const std::string wav = write("track.wav", burstWav(rate, channels, 5.5));
        const std::string mp3 = compress(wav);
        // The WAV's own analysis is the reference for the MP3's. Each writes its speech to a
        // separate file, so neither overwrites the other.
        const auto fromWav = vorlen::server::TrackAnalysis::analyse(wav, dir + "/speech-wav.wav");
        const auto fromMp3 = vorlen::server::TrackAnalysis::analyse(mp3, dir + "/speech-mp3.wav");
        EXPECT_EQ(fromWav.durationMs, 5500);
        // MP3 stores whole frames, 1152 samples each at 44.1 kHz. Rounded up to 211 frames, 242550
        // samples would last 5512 ms, so this tolerance asks for more than counting frames.
        EXPECT_NEAR(static_cast<double>(fromMp3.durationMs), 5500, 5);
        // Fatal on a mismatch, because the loop below indexes both lists with one counter.
        ASSERT_EQ(fromMp3.speech.size(), fromWav.speech.size());
        for (size_t i = 0; i < fromWav.speech.size(); ++i) {
            EXPECT_NEAR(fromMp3.speech[i].startMs, fromWav.speech[i].startMs, 100);
            EXPECT_NEAR(fromMp3.speech[i].endMs, fromWav.speech[i].endMs, 100);
        }
        vorlen::server::WavReader speech(fromMp3.speechWavPath);
        // The speech file is at 16 kHz for both input rates.
        EXPECT_EQ(speech.sampleRate(), 16000u);
        EXPECT_NEAR(static_cast<double>(speech.durationMs()), 5500, 10);
        // The second pass compresses to the same name, so it has to find no file from the first.
        std::filesystem::remove(mp3);
    }
}

TEST_F(CompressedAudioTest, Mp3SniffingTellsMp3FromTextWavAndNoise)
{
    const std::string wav = write("a.wav", burstWav(24000, 1, 1.0));
    EXPECT_TRUE(vorlen::server::Mp3Reader::looksLikeMp3(compress(wav)));
    EXPECT_FALSE(vorlen::server::Mp3Reader::looksLikeMp3(wav));
    // The file name ends in .mp3 and the text starts with the letters of an ID3 tag; neither may
    // be enough.
    EXPECT_FALSE(vorlen::server::Mp3Reader::looksLikeMp3(write("t.mp3", "ID3 this is not audio at all")));
    // The length is given because the literal holds a zero byte; without it the string would end
    // after three bytes.
    EXPECT_FALSE(
        vorlen::server::Mp3Reader::looksLikeMp3(write("n.mp3", std::string("\xff\xfb\x10\x00junk", 8))));
    EXPECT_THROW(vorlen::server::Mp3Reader(write("text.mp3", "plain words")), vorlen::server::WavError);
}

struct ContentCase
{
    const char* name;
    const char* body; // "wav", "mp3", or literal bytes
    const char* contentType;
    int status;
    friend void PrintTo(const ContentCase& c, std::ostream* os) { *os << c.name; }
};

class UploadContentTest : public CompressedAudioTest, public ::testing::WithParamInterface<ContentCase>
{
protected:
    void SetUp() override
    {
        // This override hides the base version, which has to run for `dir` to be set. Otherwise
        // the files would be written to the root directory.
        CompressedAudioTest::SetUp();
        token = server.signUp("content@example.test");
        meeting = server
                      .call("POST", "/v1/meetings", token,
                            json{{"displayName", "Typed"},
                                 {"folderId", nullptr},
                                 {"includeCamera", false},
                                 {"includeSystemAudio", false}})
                      .body["id"];
    }
    DevServer server;
    std::string token, meeting;
};

TEST_P(UploadContentTest, ABodyMustBeWhatItsTypeSays)
{
    const ContentCase& c = GetParam();
    const std::string wav = write("in.wav", burstWav(44100, 1, 1.5));
    std::string path;
    if (std::string(c.body) == "wav")
        path = wav;
    else if (std::string(c.body) == "mp3")
        path = compress(wav);
    else
        path = write("body", c.body);
    // The name "f" has no extension, so it gives no hint of the type.
    const auto reply =
        vorlen::test::uploadFile(server, token, meeting, "microphone", path, "f", c.contentType);
    EXPECT_EQ(reply.status, c.status) << reply.body;
    const auto stored = server.call("GET", "/v1/meetings/" + meeting + "/media/microphone", token);
    if (c.status == 200) {
        EXPECT_EQ(stored.status, 200);
        return;
    }
    EXPECT_EQ(json::parse(reply.body)["code"], "CONTENT_MISMATCH");
    EXPECT_NE(json::parse(reply.body)["error"].get<std::string>().find(c.contentType), std::string::npos)
        << reply.body;
    EXPECT_EQ(stored.status, 404) << "a refused body is not kept";
}

// The case names become parts of test names, so they may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Types, UploadContentTest,
    ::testing::Values(ContentCase{"TextAsMp3", "these are words, not audio", "audio/mpeg", 415},
                      ContentCase{"WavAsMp3", "wav", "audio/mpeg", 415},
                      ContentCase{"GarbageAsWav", "\x01\x02\x03\x04 garbage bytes", "audio/wav", 415},
                      ContentCase{"Id3TextAsMp3", "ID3 this is not a wave file", "audio/mpeg", 415},
                      ContentCase{"Mp3AsMp3", "mp3", "audio/mpeg", 200},
                      ContentCase{"Mp3WithParameters", "mp3", "audio/mpeg; charset=binary", 200},
                      ContentCase{"WavAsWav", "wav", "audio/wav", 200},
                      ContentCase{"UntypedBytesStayUnread", "anything", "application/octet-stream", 200}),
    [](const auto& info) { return std::string(info.param.name); });

// Shares the parameterised fixture but runs once without a parameter, so GetParam must not be
// called here.
TEST_F(UploadContentTest, AnUploadedMp3IsProcessedToItsRecordedDuration)
{
    const std::string mp3 = compress(write("mic.wav", burstWav(44100, 1, 6.0)));
    ASSERT_EQ(
        vorlen::test::uploadFile(server, token, meeting, "microphone", mp3, "microphone.mp3", "audio/mpeg")
            .status,
        200);
    // Integer division accepts any 2xx status: 202 / 100 is 2.
    ASSERT_EQ(server.call("POST", "/v1/meetings/" + meeting + "/process", token).status / 100, 2);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(5);
    json bundle;
    do {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        bundle = server.call("GET", "/v1/meetings/" + meeting, token).body;
    } while (bundle["meeting"]["status"] == "processing" && std::chrono::steady_clock::now() < deadline);
    // A job still running at the deadline fails here too, with its last state in the message.
    ASSERT_EQ(bundle["meeting"]["status"], "ready") << bundle.dump();
    EXPECT_NEAR(bundle["meeting"]["durationMs"].get<double>(), 6000, 10);
    EXPECT_EQ(server.call("GET", "/v1/meetings/" + meeting + "/media/microphone", token).raw.size(),
              std::filesystem::file_size(mp3))
        << "kept as uploaded";
}

} // namespace
