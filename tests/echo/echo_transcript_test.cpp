/*
 * Checks echo removal by its effect on a transcript. Two tracks are uploaded to a development
 * server as one meeting, processed and polled until done, and the transcript comes back as JSON.
 * The test does this with the raw microphone and again with the cleaned one, then counts the
 * microphone's segments during far, near and shared turns. The sign-up in SetUp has to come first,
 * as the requests carry its token.
 */
#include "dev_server.h"
#include "echo_fixture.h"
#include "upload_helper.h"
#include "vorlen_echo/echo_figures.h"
#include "vorlen_echo/echo_remover.h"

#include <chrono>
#include <gtest/gtest.h>
#include <thread>

using nlohmann::json;
using vorlen::EchoFigures;
using vorlen::EchoTurn;
using vorlen::test::DevServer;
using vorlen::test::EchoFixture;
using vorlen::test::microphoneSegmentsDuring;

namespace {

class EchoTranscriptTest : public ::testing::Test
{
protected:
    void SetUp() override { token = server.signUp("echo@example.test"); }

    // The transcript the reference server makes of these two tracks.
    json transcriptOf(const std::string& microphone, const std::string& meeting)
    {
        // Each call creates a meeting of its own, so the raw and the cleaned tracks do not end up
        // in one transcript.
        const std::string id = server
                                   .call("POST", "/v1/meetings", token,
                                         json{{"displayName", "On speakers"},
                                              {"folderId", nullptr},
                                              {"includeCamera", false},
                                              {"includeSystemAudio", true}})
                                   .body["id"];
        EXPECT_EQ(
            vorlen::test::uploadFile(server, token, id, "microphone", microphone, "mic.wav", "audio/wav")
                .status,
            200);
        EXPECT_EQ(
            vorlen::test::uploadFile(server, token, id, "system", meeting, "system.wav", "audio/wav").status,
            200);
        // Integer division accepts the whole 2xx range: 200 and 202 both give 2.
        EXPECT_EQ(server.call("POST", "/v1/meetings/" + id + "/process", token).status / 100, 2);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(5);
        json bundle;
        // Fetches at least once and then until the status leaves "processing" or five minutes have
        // passed. After a timeout the status is still "processing", so the check below fails and
        // prints the bundle.
        do {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            bundle = server.call("GET", "/v1/meetings/" + id, token).body;
        } while (bundle["meeting"]["status"] == "processing" && std::chrono::steady_clock::now() < deadline);
        EXPECT_EQ(bundle["meeting"]["status"], "ready") << bundle.dump();
        return bundle["transcript"];
    }

    DevServer server;
    std::string token;
};

TEST_F(EchoTranscriptTest, OnSpeakersTheFarEndIsTranscribedOnceAfterEchoRemoval)
{
    const EchoFixture& fixture = EchoFixture::make({"--seconds", "40"});
    const auto turns = EchoFigures::readTurns(fixture.turns());

    // As recorded, the microphone's track has the far end's sentences too.
    const json raw = transcriptOf(fixture.microphone(), fixture.meeting());
    // Gives the zero below its meaning: if the server heard no far-end speech in the raw track,
    // finding none after the removal would prove nothing.
    EXPECT_GT(microphoneSegmentsDuring(raw, turns, EchoTurn::Kind::Far), 0) << raw.dump();

    const std::string cleaned = vorlen::test::echoScratchDir() + "/cleaned.wav";
    vorlen::EchoRemover::run(fixture.microphone(), fixture.meeting(), cleaned);
    const json transcript = transcriptOf(cleaned, fixture.meeting());
    // Any overlap counts, so this also fails when a near-end segment reaches even one millisecond
    // into a far-end turn.
    EXPECT_EQ(microphoneSegmentsDuring(transcript, turns, EchoTurn::Kind::Far), 0) << transcript.dump();
    // The near end is still heard, alone and while both speak.
    EXPECT_GT(microphoneSegmentsDuring(transcript, turns, EchoTurn::Kind::Near), 0) << transcript.dump();
    EXPECT_GT(microphoneSegmentsDuring(transcript, turns, EchoTurn::Kind::Both), 0) << transcript.dump();
}

} // namespace
