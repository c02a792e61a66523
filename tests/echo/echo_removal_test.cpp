/*
 * Runs the echo remover on generated recordings and judges the file it writes. The usual path is
 * fixture, cleaned file in a scratch folder of its own, report for delay and drift, then figures
 * measured from the microphone, cleaned and near-end tracks over the listed turns. Other tests
 * cover long recordings with clock drift, a microphone without echo, unusable inputs, an output
 * path already taken and a cancelled pass.
 */
#include "echo_fixture.h"
#include "vorlen_echo/echo_figures.h"
#include "vorlen_echo/echo_remover.h"
#include "vorlen_media/wav_file_reader.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <system_error>

using vorlen::EchoFigures;
using vorlen::EchoRemovalReport;
using vorlen::EchoRemover;
using vorlen::WavFileReader;
using vorlen::test::EchoFixture;

namespace {

// The figures a person hears: the echo at least 25 dB down while only the far end speaks, the
// near end within 3 dB of its level. The assertions keep a margin on both.
constexpr double kMinErleDb = 25.0 + 3.0;
constexpr double kMaxNearChangeDb = 3.0 - 1.0;

// Returns the samples interleaved, so the buffer holds frames times channels while read is asked
// for frames.
std::vector<std::int16_t> samplesOf(const std::string& path)
{
    WavFileReader reader(path);
    std::vector<std::int16_t> samples(static_cast<size_t>(reader.frames() * reader.channels()));
    reader.read(samples.data(), reader.frames());
    return samples;
}

struct EchoCase
{
    const char* name;
    std::vector<std::string> options;
    // Positive when the echo lies later in the microphone file than its source in the meeting
    // file, negative when the microphone started late. The cases without a delay option build on
    // 120 ms: a meeting 300 ms early gives 0.120 - 0.300 = -0.180, and 1700 ms early gives -1.580.
    double delaySeconds; // between the two tracks as recorded
};

class EchoRemovalFiguresTest : public ::testing::TestWithParam<EchoCase>
{};

TEST_P(EchoRemovalFiguresTest, EchoIsRemovedAndTheNearEndKeepsItsLevel)
{
    const EchoFixture& fixture = EchoFixture::make(GetParam().options);
    const std::string cleaned = vorlen::test::echoScratchDir() + "/cleaned.wav";
    const EchoRemovalReport report = EchoRemover::run(fixture.microphone(), fixture.meeting(), cleaned);

    // Without an echo there is no alignment worth checking, so the test ends here.
    ASSERT_TRUE(report.echoFound);
    EXPECT_NEAR(report.alignment.delaySeconds, GetParam().delaySeconds, 0.003);
    // These recordings have no drift option, so the estimate must stay within 5 ppm of zero, which
    // is 0.3 ms over the 60 seconds.
    EXPECT_NEAR(report.alignment.drift, 0.0, 5e-6);
    const EchoFigures figures = EchoFigures::measure(fixture.microphone(), cleaned, fixture.near(),
                                                     EchoFigures::readTurns(fixture.turns()));
    // Keeps the echo figure from resting on just a few far-end turns.
    EXPECT_GE(figures.farTurns, 5);
    EXPECT_GE(figures.erleDb, kMinErleDb);
    EXPECT_LE(std::abs(figures.nearChangeDb), kMaxNearChangeDb);

    WavFileReader in(fixture.microphone()), out(cleaned);
    EXPECT_EQ(out.sampleRate(), in.sampleRate());
    EXPECT_EQ(out.channels(), 1);
    // The cleaned track has to stay on the recording's timeline, so even with a negative delay no
    // frame may be added or dropped.
    EXPECT_EQ(out.frames(), in.frames());
}

INSTANTIATE_TEST_SUITE_P(
    Rooms, EchoRemovalFiguresTest,
    ::testing::Values(
        EchoCase{"LaptopSpeakers", {"--seconds", "60"}, 0.120},
        EchoCase{"LoudSpeakersFarAway", {"--seconds", "60", "--delay-ms", "340", "--echo-db", "-3"}, 0.340},
        EchoCase{"QuietEcho", {"--seconds", "60", "--delay-ms", "60", "--echo-db", "-20"}, 0.060},
        // The echo then appears in the microphone track before its source in the other.
        EchoCase{"MicrophoneStartedLate", {"--seconds", "60", "--meeting-early-ms", "300"}, -0.180},
        EchoCase{"MicrophoneStartedSecondsLate", {"--seconds", "60", "--meeting-early-ms", "1700"}, -1.580}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EchoRemovalDriftTest, TenMinutesWithDriftingClocksKeepTheFigureToTheEnd)
{
    // Ten minutes make a small drift error visible: the 3 ppm allowed below is already 1.8 ms at
    // the end of 600 seconds.
    const EchoFixture& fixture = EchoFixture::make({"--seconds", "600", "--drift-ppm", "100"});
    const std::string cleaned = vorlen::test::echoScratchDir() + "/cleaned.wav";
    const EchoRemovalReport report = EchoRemover::run(fixture.microphone(), fixture.meeting(), cleaned);

    // By the end the echo arrives 60 ms later than at the start.
    EXPECT_NEAR(report.alignment.drift, 100e-6, 3e-6);
    // The reported delay is the one at the start of the recording, before the drift adds to it.
    EXPECT_NEAR(report.alignment.delaySeconds, 0.120, 0.003);
    const auto turns = EchoFigures::readTurns(fixture.turns());
    // The last window is counted back from the end of the last turn, so it holds speech however
    // the script spaces the turns. It relies on the turn list not being empty.
    const std::int64_t endMs = turns.back().endMs;
    const EchoFigures start =
        EchoFigures::measure(fixture.microphone(), cleaned, fixture.near(), turns, 0, 120'000);
    const EchoFigures end =
        EchoFigures::measure(fixture.microphone(), cleaned, fixture.near(), turns, endMs - 120'000);
    EXPECT_GE(start.erleDb, kMinErleDb);
    EXPECT_GE(end.erleDb, kMinErleDb);
    // Both windows must pass the fixed limit, and the end may also be at most 3 dB worse than the
    // start: with 40 dB at first, 37 dB is still accepted. A remover that slowly loses the echo
    // path fails here even while it is above the limit.
    EXPECT_GE(end.erleDb, start.erleDb - 3.0);
    EXPECT_LE(std::abs(end.nearChangeDb), kMaxNearChangeDb);
}

TEST(EchoRemovalTest, AMicrophoneWithoutEchoIsWrittenUnchanged)
{
    // A headset: the microphone hears only the near end.
    const EchoFixture& fixture = EchoFixture::make({"--seconds", "60"});
    const std::string cleaned = vorlen::test::echoScratchDir() + "/cleaned.wav";
    const EchoRemovalReport report = EchoRemover::run(fixture.near(), fixture.meeting(), cleaned);
    EXPECT_FALSE(report.echoFound);
    // Compares the decoded samples and not the file bytes, so the two headers may differ.
    EXPECT_EQ(samplesOf(cleaned), samplesOf(fixture.near()));
}

TEST(EchoRemovalTest, FilesThatCannotBeUsedFailWithoutWritingOrReplacingAnything)
{
    const EchoFixture& fixture = EchoFixture::make({"--seconds", "60"});
    const std::string dir = vorlen::test::echoScratchDir();
    const std::string text = dir + "/notes.wav";
    // The name ends in .wav, so a refusal has to come from the content.
    std::ofstream(text) << "these are notes, not audio";

    // EXPECT_THROW would not show the message, and the message must name the offending file so
    // that a user with two inputs knows which one is meant.
    try {
        EchoRemover::run(fixture.microphone(), text, dir + "/a.wav");
        ADD_FAILURE() << "a text file was taken for meeting audio";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find(text), std::string::npos) << e.what();
    }
    EXPECT_FALSE(std::filesystem::exists(dir + "/a.wav"));
    EXPECT_THROW(EchoRemover::run(dir + "/missing.wav", fixture.meeting(), dir + "/b.wav"),
                 std::runtime_error);
    EXPECT_FALSE(std::filesystem::exists(dir + "/b.wav"));

    // An existing file at the output is never replaced.
    const std::string taken = dir + "/taken.wav";
    std::ofstream(taken) << "keep me";
    // Both inputs are good here, so the output path is what makes the run fail. system_error
    // derives from runtime_error; asking for the narrower type tells this failure from the
    // unusable inputs above.
    EXPECT_THROW(EchoRemover::run(fixture.microphone(), fixture.meeting(), taken), std::system_error);
    std::ifstream kept(taken);
    std::string content;
    std::getline(kept, content);
    EXPECT_EQ(content, "keep me");
}

TEST(EchoRemovalTest, ACancelledPassStops)
{
    const EchoFixture& fixture = EchoFixture::make({"--seconds", "60"});
    // The flag is set before the run starts, so the test needs neither a second thread nor any
    // timing.
    const std::atomic<bool> cancel{true};
    EXPECT_THROW(EchoRemover::run(fixture.microphone(), fixture.meeting(),
                                  vorlen::test::echoScratchDir() + "/cleaned.wav", {}, &cancel),
                 std::runtime_error);
}

} // namespace
