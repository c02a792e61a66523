/*
 * Writes takes with the recorder's own WAV writer and reads them back, in the RIFF and RF64
 * layouts and with a data length in the header that is wrong. The take is finished first, its
 * header is then patched in place where the case asks for it, and the reader opens the file last.
 * A separate test feeds the reader files it must refuse.
 */
#include "echo_fixture.h"
#include "vorlen_media/wav_file_reader.h"
#include "vorlen_media/wav_file_writer.h"

#include <QString>
#include <fstream>
#include <gtest/gtest.h>

using vorlen::WavFileReader;
using vorlen::WavFileWriter;

namespace {

struct ReaderCase
{
    const char* name;
    // Passed to the writer as its limit for plain RIFF. The take holds 96000 samples of 2 bytes,
    // 192000 bytes in all, so a threshold of 1000 makes it RF64.
    std::int64_t rf64Threshold;
    // The data length the header is left with (as a recorder killed mid-take leaves it); -1: the
    // final one.
    std::int64_t headerDataLength;
};

class WavFileReaderTest : public ::testing::TestWithParam<ReaderCase>
{};

TEST_P(WavFileReaderTest, ReadsEveryFrameTheRecorderWrote)
{
    const std::string path = vorlen::test::echoScratchDir() + "/take.wav";
    std::vector<std::int16_t> samples(48000 * 2);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<std::int16_t>(static_cast<int>(i % 2000) * (i % 2 ? 1 : -1));
    {
        WavFileWriter writer(48000, 2, WavFileWriter::kDefaultRefreshInterval, GetParam().rf64Threshold);
        writer.open(QString::fromStdString(path));
        writer.write(reinterpret_cast<const char*>(samples.data()),
                     static_cast<std::int64_t>(samples.size() * 2));
        writer.finish();
    }
    if (GetParam().headerDataLength >= 0) {
        std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
        // In a plain 44-byte WAV header the data length is the little-endian 32-bit number at byte
        // 40. The bytes are written one by one so the host's byte order does not matter:
        // 0x7fffffff becomes ff ff ff 7f.
        file.seekp(40);
        const auto n = static_cast<std::uint32_t>(GetParam().headerDataLength);
        const char bytes[4] = {static_cast<char>(n), static_cast<char>(n >> 8), static_cast<char>(n >> 16),
                               static_cast<char>(n >> 24)};
        file.write(bytes, 4);
    }

    WavFileReader reader(path);
    EXPECT_EQ(reader.sampleRate(), 48000);
    EXPECT_EQ(reader.channels(), 2);
    // RF64's longer header takes the place of the first 36 bytes (9 stereo frames).
    const std::int64_t lost = GetParam().rf64Threshold < WavFileWriter::kMaxRiffData ? 9 : 0;
    // Holds for the patched headers too: with a length of 0 or one past the end, the reader still
    // has to find all 48000 frames from the file itself.
    ASSERT_EQ(reader.frames(), 48000 - lost);
    std::vector<std::int16_t> read(static_cast<size_t>(reader.frames() * 2));
    EXPECT_EQ(reader.read(read.data(), reader.frames()), reader.frames());
    EXPECT_TRUE(std::equal(read.begin(), read.end(), samples.begin() + lost * 2));
    // The position is now at the end, where a read returns 0 and does not throw.
    EXPECT_EQ(reader.read(read.data(), 1), 0);

    // Mixed down: the channels cancel out where they are opposite.
    reader.seek(1);
    float mono[2];
    ASSERT_EQ(reader.readMono(mono, 2), 2);
    const auto at = [&](size_t i) { return static_cast<float>(samples[i]) / 32768.0f; };
    // After the seek this is the second frame. In a RIFF take that is samples 2 and 3, -2 and 3,
    // and in RF64 samples 20 and 21, -20 and 21; both average to 0.5 before scaling.
    EXPECT_FLOAT_EQ(mono[0], (at((lost + 1) * 2) + at((lost + 1) * 2 + 1)) / 2);
}

INSTANTIATE_TEST_SUITE_P(
    Headers, WavFileReaderTest,
    ::testing::Values(ReaderCase{"Riff", WavFileWriter::kMaxRiffData, -1}, ReaderCase{"Rf64", 1000, -1},
                      ReaderCase{"LengthNeverWritten", WavFileWriter::kMaxRiffData, 0},
                      ReaderCase{"LengthPastTheEnd", WavFileWriter::kMaxRiffData, 0x7fffffff}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WavFileReaderTest, WhatIsNotSixteenBitPcmIsRefusedWithItsName)
{
    const std::string dir = vorlen::test::echoScratchDir();
    std::ofstream(dir + "/text.wav") << "RIFF....WAVEnot really";
    // A valid WAV file of 8-bit samples, so its refusal must come from the sample format and not
    // from a broken header. The test needs sox on the PATH and stops here without it.
    ASSERT_TRUE(vorlen::test::runQuietly({"sox", "-n", "-r", "8000", "-b", "8", "-e", "unsigned",
                                          dir + "/u8.wav", "synth", "0.1", "sine", "440"}));
    for (const char* name : {"/text.wav", "/u8.wav", "/missing.wav"}) {
        try {
            WavFileReader reader(dir + name);
            ADD_FAILURE() << name << " was read";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(dir + name), std::string::npos) << e.what();
        }
    }
}

} // namespace
