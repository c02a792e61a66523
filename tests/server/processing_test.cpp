/*
 * Runs recordings through the server's processing and checks the transcript, summary, error and
 * restart outcomes. Audio is made on the spot with espeak-ng and sox, or written byte by byte,
 * then uploaded, submitted for processing and polled until the meeting leaves the "processing"
 * state. Where a test must observe or interrupt that state, it holds the queue before submitting
 * the job.
 */
#include "dev_server.h"
#include "upload_helper.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

using nlohmann::json;
using vorlen::test::DevServer;

namespace {

// Finds the tool through PATH, waits for it, and returns true only for a normal exit with code 0.
// A tool that cannot be started, fails or is killed by a signal gives false. The arguments are
// taken by value because argv needs pointers to writable strings.
bool run(std::vector<std::string> args)
{
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

class ProcessingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dir = vorlen::test::makeTempDir("vorlen-proc-");
        token = server.signUp("proc@example.test");
        meeting = server
                      .call("POST", "/v1/meetings", token,
                            json{{"displayName", "Spoken"},
                                 {"folderId", nullptr},
                                 {"includeCamera", false},
                                 {"includeSystemAudio", true}})
                      .body["id"];
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // Held, the server queues processing requests without starting them; tests see "processing"
    // for as long as they need, whatever the speed of the machine.
    void holdProcessing(bool held)
    {
        // A fatal assertion here ends only this helper; the calling test goes on, although it is
        // marked as failed.
        ASSERT_EQ(server.call("POST", "/__test/processing", "", json{{"held", held}}).status, 200);
    }
    // Polls about every 300 ms and returns the last bundle read. After five minutes that bundle
    // can still say "processing", so callers have to check the status themselves. The queue must
    // not be held at this point, or the wait runs to its deadline.
    json waitUntilProcessed()
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(5);
        json bundle;
        do {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            bundle = server.call("GET", "/v1/meetings/" + meeting, token).body;
        } while (bundle["meeting"]["status"] == "processing" && std::chrono::steady_clock::now() < deadline);
        return bundle;
    }

    DevServer server;
    std::string dir, token, meeting;
};

TEST_F(ProcessingTest, SpokenWavBecomesATranscriptOfTwoSpeakersWithASummary)
{
    // Microphone as the app records it (44.1 kHz mono), the far side as 48 kHz stereo, later. sox -R
    // seeds its dither, so every run hands the recogniser the same samples (and the same words).
    const std::string mic = dir + "/mic.wav", sys = dir + "/system.wav";
    ASSERT_TRUE(
        run({"espeak-ng", "-w", dir + "/a.wav",
             "Hello everyone. We need to finish the budget report by Friday. Let us schedule the review "
             "meeting next week."}));
    ASSERT_TRUE(
        run({"sox", "-R", dir + "/a.wav", "-r", "44100", "-c", "1", "-b", "16", mic, "pad", "0.5", "1"}));
    ASSERT_TRUE(
        run({"espeak-ng", "-w", dir + "/b.wav", "Please send the project plan to the team tomorrow."}));
    // Eight seconds of silence go in front of the sentence, so the two voices do not start
    // together and segments can be told apart by time.
    ASSERT_TRUE(
        run({"sox", "-R", dir + "/b.wav", "-r", "48000", "-c", "2", "-b", "16", sys, "pad", "8", "0"}));
    ASSERT_EQ(
        vorlen::test::uploadFile(server, token, meeting, "microphone", mic, "x-mic.wav", "audio/wav").status,
        200);
    ASSERT_EQ(
        vorlen::test::uploadFile(server, token, meeting, "system", sys, "x-system.wav", "audio/wav").status,
        200);

    // The hold must come before the request; otherwise a fast machine could finish the job before
    // the status is read below.
    holdProcessing(true);
    const auto started = server.call("POST", "/v1/meetings/" + meeting + "/process", token);
    // Integer division accepts any 2xx status: 200 and 202 both give 2.
    ASSERT_EQ(started.status / 100, 2) << started.raw;
    EXPECT_EQ(started.body["meetingId"], meeting);
    EXPECT_TRUE(started.body["jobId"].is_string());
    EXPECT_EQ(server.call("GET", "/v1/meetings/" + meeting, token).body["meeting"]["status"], "processing");
    holdProcessing(false);

    const json bundle = waitUntilProcessed();
    ASSERT_EQ(bundle["meeting"]["status"], "ready") << bundle.dump();
    // The far side alone lasts eight seconds plus its sentence, which puts the meeting between 9
    // and 14 seconds.
    const auto duration = bundle["meeting"]["durationMs"].get<long>();
    EXPECT_GT(duration, 9000);
    EXPECT_LT(duration, 14000);
    const auto& transcript = bundle["transcript"];
    EXPECT_EQ(transcript["durationMs"], duration);
    std::set<std::string> speakers;
    std::string spoken;
    // Starts below zero so that a first segment at 0 ms passes. Equal start times are allowed too,
    // but no segment may start before the one preceding it.
    long previousStart = -1;
    for (const auto& s : transcript["segments"]) {
        speakers.insert(s["speakerId"]);
        EXPECT_GE(s["startMs"].get<long>(), previousStart);
        EXPECT_LT(s["startMs"].get<long>(), s["endMs"].get<long>());
        previousStart = s["startMs"];
        if (s["speakerId"] == "speaker_1")
            spoken.append(" ").append(s["text"].get<std::string>());
        else
            EXPECT_GE(s["startMs"].get<long>(), 7000); // the far side only speaks after eight seconds
    }
    // The parentheses keep the preprocessor from splitting the braced list at its comma into extra
    // macro arguments.
    EXPECT_EQ(speakers, (std::set<std::string>{"speaker_1", "speaker_2"}));
    EXPECT_TRUE(bundle["summary"]["title"].is_string());
    EXPECT_FALSE(bundle["summary"]["overview"].get<std::string>().empty());
    EXPECT_EQ(bundle["summary"]["participants"], (json{"You", "Others"}));

    // The words are checked only where this recogniser is installed; the checks above hold without
    // it. Two of the nine words are enough, because recognition of a synthetic voice is rough.
    if (std::filesystem::exists("/usr/bin/pocketsphinx_continuous")) {
        for (auto& c : spoken)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        int recognised = 0;
        for (const char* word :
             {"need", "finish", "budget", "report", "friday", "schedule", "review", "meeting", "week"})
            recognised += spoken.find(word) != std::string::npos ? 1 : 0;
        EXPECT_GE(recognised, 2) << spoken;
    }
}

TEST_F(ProcessingTest, UnreadableRecordingEndsInErrorWithAMessage)
{
    // A WAV in a sample encoding the server does not read (A-law): it is what its type says, so
    // it is stored, and only its analysis fails.
    const std::string path = dir + "/mic.wav";
    // The explicit length of 24 is needed because the literal contains zero bytes, at the first of
    // which the string would otherwise end. Fields are little-endian: \x06\0 is format 6, A-law,
    // and \x40\x1f\0\0 is 0x1F40, a rate of 8000.
    std::string fmt("fmt \x10\0\0\0\x06\0\x01\0\x40\x1f\0\0\x40\x1f\0\0\x01\0\x08\0", 24);
    std::string data = "data" + std::string("\x40\x1f\0\0", 4) + std::string(8000, '\x55');
    std::string riff = "RIFF" + std::string("\0\0\0\0", 4) + "WAVE" + fmt + data;
    // The RIFF size leaves out the first eight bytes. Here the file has 8044 bytes, so the size is
    // 8036, or 0x1F64, and the loop writes 64 1F 00 00 over the four zero bytes after "RIFF".
    const std::uint32_t size = static_cast<std::uint32_t>(riff.size() - 8);
    for (int i = 0; i < 4; ++i)
        riff[static_cast<size_t>(4 + i)] = static_cast<char>((size >> (8 * i)) & 0xFF);
    std::ofstream(path, std::ios::binary) << riff;
    ASSERT_EQ(
        vorlen::test::uploadFile(server, token, meeting, "microphone", path, "mic.wav", "audio/wav").status,
        200);
    ASSERT_EQ(server.call("POST", "/v1/meetings/" + meeting + "/process", token).status / 100, 2);
    // Processing was accepted with a 2xx answer, so the failure shows up only in the polled
    // meeting, which carries the message and no transcript.
    const json bundle = waitUntilProcessed();
    EXPECT_EQ(bundle["meeting"]["status"], "error");
    EXPECT_NE(bundle["meeting"]["errorMessage"].get<std::string>().find("WAV"), std::string::npos);
    EXPECT_FALSE(bundle.contains("transcript"));
}

TEST_F(ProcessingTest, ARestartDuringProcessingStillFinishesTheMeeting)
{
    // Ten seconds of tone bursts; the job is held, so the server surely stops with it unfinished.
    const std::string mic = dir + "/tone.wav";
    // One second of tone plus one of silence makes two seconds; "repeat 4" plays that four more
    // times, five in all, giving the 10000 ms expected below.
    ASSERT_TRUE(run({"sox", "-R",   "-n",  "-r",  "44100", "-c",  "1", "-b", "16",     mic, "synth",
                     "1",   "sine", "300", "vol", "0.5",   "pad", "0", "1",  "repeat", "4"}));
    ASSERT_EQ(
        vorlen::test::uploadFile(server, token, meeting, "microphone", mic, "tone.wav", "audio/wav").status,
        200);
    holdProcessing(true);
    ASSERT_EQ(server.call("POST", "/v1/meetings/" + meeting + "/process", token).status / 100, 2);
    // The data directory is kept, so the token, the meeting and its upload must still be valid in
    // the new run. The port may change, which the next call picks up.
    server.restart(); // the new run is not held
    const json bundle = waitUntilProcessed();
    EXPECT_EQ(bundle["meeting"]["status"], "ready") << bundle.dump();
    EXPECT_NEAR(bundle["meeting"]["durationMs"].get<double>(), 10000, 100);
    EXPECT_EQ(bundle["hasMicrophone"], true);
}

} // namespace
