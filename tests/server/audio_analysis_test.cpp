/*
 * Builds WAV files byte by byte to check the reader and the speech detection, and feeds hand-made
 * values to the transcript builder and the recogniser's output parser. The helpers write
 * little-endian numbers, format chunks and samples, which each fixture test joins into a file in
 * its own temporary directory and then opens. The last two tests touch no files and check the
 * merged segments or parsed words directly.
 */
#include "dev_server.h"
#include "server/processing/recogniser.h"
#include "server/processing/track_analysis.h"
#include "server/processing/transcript_builder.h"
#include "server/processing/wav_reader.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace {

using vorlen::server::TrackAnalysis;
using vorlen::server::WavError;
using vorlen::server::WavReader;

// Appends the low bytes of value, lowest first, as RIFF files need: put(s, 44100, 4) gives 44 AC
// 00 00. Higher bytes are dropped without notice, so bytes must suit the value and be at most 8.
void put(std::string& out, std::uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// The plain form has 16 bytes of content, the extensible one 40, and the size field is taken from
// the finished f. Samples are 16-bit, hence the factor 2: 48000 Hz stereo gives 192000 bytes a
// second and 4 bytes a frame.
std::string fmtChunk(int channels, int rate, bool extensible)
{
    std::string f;
    put(f, extensible ? 0xFFFE : 1, 2);
    put(f, channels, 2);
    put(f, rate, 4);
    put(f, rate * channels * 2, 4);
    put(f, channels * 2, 2);
    put(f, 16, 2);
    if (extensible) {
        // Counts the extension bytes that follow: 2 for valid bits, 4 for the channel mask and 16
        // for the sub-format.
        put(f, 22, 2);
        put(f, 16, 2);
        put(f, 0, 4);
        put(f, 1, 2); // PCM sub-format
        f.append(14, '\0');
    }
    return "fmt " + std::string() + [&] {
        std::string s;
        put(s, f.size(), 4);
        return s;
    }() + f;
}

std::string samples(const std::vector<std::int16_t>& values)
{
    std::string s;
    for (auto v : values)
        put(s, static_cast<std::uint16_t>(v), 2);
    return s;
}

class WavReaderTest : public ::testing::Test
{
protected:
    void SetUp() override { dir = vorlen::test::makeTempDir("vorlen-wav-"); }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string write(const std::string& name, const std::string& bytes)
    {
        const std::string path = dir + "/" + name;
        // The temporary stream closes at the end of this statement, so the file is complete before
        // the caller opens it.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    std::string dir;
};

// The size of LIST leaves out its pad byte. A reader that skipped just 3 bytes would look for the
// next chunk one byte early and miss data.
TEST_F(WavReaderTest, WalksPastOtherChunksIncludingOddSizedOnes)
{
    std::string body = "WAVE" + fmtChunk(1, 8000, false);
    body += "LIST";
    put(body, 3, 4);
    body += "abc";
    body.push_back('\0'); // pad byte of the odd-sized chunk
    const std::string data = samples({16384, -16384, 0, 32767});
    body += "data";
    put(body, data.size(), 4);
    body += data;
    std::string file = "RIFF";
    put(file, body.size(), 4);
    WavReader reader(write("list.wav", file + body));
    EXPECT_EQ(reader.frameCount(), 4u);
    std::vector<float> out;
    // Asking for more than the file holds returns what is left, and 0 at the end. 16384 / 32768
    // gives the 0.5 below.
    EXPECT_EQ(reader.readMono(out, 100), 4u);
    EXPECT_FLOAT_EQ(out[0], 0.5f);
    EXPECT_FLOAT_EQ(out[1], -0.5f);
    EXPECT_EQ(reader.readMono(out, 100), 0u);
}

TEST_F(WavReaderTest, ExtensibleStereoIsMixedDown)
{
    // Two frames of left and right: (16384, 0) averages to 0.25, and (-32768, -32768) stays at
    // -1.0.
    const std::string data = samples({16384, 0, -32768, -32768});
    std::string body = "WAVE" + fmtChunk(2, 48000, true) + "data";
    put(body, data.size(), 4);
    std::string file = "RIFF";
    put(file, body.size() + data.size(), 4);
    WavReader reader(write("ext.wav", file + body + data));
    EXPECT_EQ(reader.format().channels, 2);
    std::vector<float> out;
    ASSERT_EQ(reader.readMono(out, 10), 2u);
    EXPECT_FLOAT_EQ(out[0], 0.25f);
    EXPECT_FLOAT_EQ(out[1], -1.0f);
}

TEST_F(WavReaderTest, Rf64TakesTheDataSizeFromDs64)
{
    const std::string data = samples(std::vector<std::int16_t>(44100, 1000)); // one second
    std::string body = "WAVEds64";
    // 28 covers the four fields below: three of 8 bytes and one of 4.
    put(body, 28, 4);
    put(body, 0, 8);           // RIFF size
    put(body, data.size(), 8); // data size
    put(body, 44100, 8);       // sample count
    put(body, 0, 4);           // table length
    body += fmtChunk(1, 44100, false) + "data";
    // This value sends the reader to ds64, where 88200 bytes at 88200 a second make the 1000 ms.
    put(body, 0xFFFFFFFFu, 4);
    WavReader reader(write("rf64.wav", "RF64" + std::string("\xff\xff\xff\xff", 4) + body + data));
    EXPECT_EQ(reader.durationMs(), 1000);
}

// A data size of zero counts as unknown, not as empty: the 16000 bytes up to the end, at 32000 a
// second, make 500 ms.
TEST_F(WavReaderTest, UnfinishedHeaderReadsToTheEndOfTheFile)
{
    const std::string data = samples(std::vector<std::int16_t>(8000, 0)); // half a second at 16 kHz
    std::string body = "WAVE" + fmtChunk(1, 16000, false) + "data";
    put(body, 0, 4); // the recorder never wrote the size
    std::string file = "RIFF";
    put(file, 0, 4);
    WavReader reader(write("open.wav", file + body + data));
    EXPECT_EQ(reader.durationMs(), 500);
}

TEST_F(WavReaderTest, RejectsWhatIsNotAWaveFile)
{
    EXPECT_THROW(WavReader(write("a.mp3", "ID3\x03 not a wave")), WavError);
    EXPECT_THROW(WavReader(write("nofmt.wav", "RIFF\x04\0\0\0WAVE")), WavError);
    EXPECT_THROW(WavReader(dir + "/missing.wav"), WavError);
}

TEST_F(WavReaderTest, SpeechSpansAreFoundBetweenSilences)
{
    // 48 kHz stereo: tone 0.5-1.5 s and 3.0-4.0 s, near-silence elsewhere.
    const int rate = 48000;
    std::vector<std::int16_t> pcm;
    for (int i = 0; i < rate * 5; ++i) {
        const double t = static_cast<double>(i) / rate;
        const bool loud = (t >= 0.5 && t < 1.5) || (t >= 3.0 && t < 4.0);
        // Quiet samples run from -3 to 3 rather than being zero, so detection has to tell levels
        // apart.
        const auto v = static_cast<std::int16_t>(loud ? 8000 * std::sin(2 * M_PI * 300 * t) : (i % 7) - 3);
        pcm.push_back(v);
        pcm.push_back(v);
    }
    const std::string data = samples(pcm);
    std::string body = "WAVE" + fmtChunk(2, rate, false) + "data";
    put(body, data.size(), 4);
    std::string file = "RIFF";
    put(file, body.size() + data.size(), 4);
    const auto track = TrackAnalysis::analyse(write("tones.wav", file + body + data), dir + "/speech.wav");
    EXPECT_EQ(track.durationMs, 5000);
    ASSERT_EQ(track.speech.size(), 2u);
    EXPECT_NEAR(track.speech[0].startMs, 500, 200);
    EXPECT_NEAR(track.speech[0].endMs, 1500, 200);
    EXPECT_NEAR(track.speech[1].startMs, 3000, 200);
    WavReader resampled(track.speechWavPath);
    EXPECT_EQ(resampled.format().sampleRate, 16000u);
    EXPECT_NEAR(static_cast<double>(resampled.durationMs()), 5000, 5);
}

TEST(TranscriptBuilderTest, InterleavesSpeakersByTimeAndSaysWhenNoRecogniserRan)
{
    using vorlen::server::SpeakerTrack;
    // nullopt stands for no recogniser, while the empty word list below stands for one that found
    // nothing; the resulting texts differ.
    SpeakerTrack mic{"speaker_1", "You", {}, std::nullopt};
    mic.track.durationMs = 9000;
    mic.track.speech = {{0, 2000}, {6000, 8000}};
    SpeakerTrack far{"speaker_2", "Others", {}, std::vector<vorlen::server::RecognisedWord>{}};
    far.track.durationMs = 9500;
    far.track.speech = {{3000, 5000}};
    const auto t = vorlen::server::TranscriptBuilder::build({mic, far});
    // Spans are ordered by start, 0, 3000 and 6000, which puts the second speaker in the middle.
    // The longer track sets the duration.
    ASSERT_EQ(t["segments"].size(), 3u);
    EXPECT_EQ(t["segments"][1]["speakerId"], "speaker_2");
    EXPECT_EQ(t["segments"][1]["text"], "[inaudible]");
    EXPECT_NE(t["segments"][0]["text"].get<std::string>().find("No speech recogniser is installed"),
              std::string::npos);
    EXPECT_EQ(t["segments"][2]["id"], "seg_3");
    EXPECT_EQ(t["durationMs"], 9500);
    EXPECT_EQ(t["speakers"], (nlohmann::json{"speaker_1", "speaker_2"}));
}

TEST(RecogniserOutputTest, KeepsTimedWordsAndDropsFillers)
{
    // The first line has no times and yields no words. Bracketed markers are dropped and the "(2)"
    // is cut from "to", which leaves we, to and finish, with seconds turned into milliseconds.
    const auto words = vorlen::server::Recogniser::parseTimedOutput(
        "we need to finish\n<s> 0.000 0.290 0.998\nwe 0.460 0.600 0.48\n<sil> 0.8 1.1 0.9\n"
        "to(2) 1.540 1.680 0.70\n[NOISE] 2.0 2.1 0.5\nfinish 1.690 2.020 0.41\n");
    ASSERT_EQ(words.size(), 3u);
    EXPECT_EQ(words[1].word, "to");
    EXPECT_EQ(words[1].startMs, 1540);
    EXPECT_EQ(words[2].endMs, 2020);
}

} // namespace
