/*
 * Starts the server with a demo account and checks the library it seeds: the sign-in, the variety
 * of meetings, and recordings that agree with their transcripts. The media tests download tracks
 * as the app would, decode them to samples and compare loudness with the segment times. Restarts
 * on the same directory show what is kept: a changed password file takes effect without a second
 * seeding, and a removed database is seeded again from recordings already made. The password file
 * must exist before the server starts.
 */
#include "dev_server.h"
#include "server/processing/wav_reader.h"
#include "video_file_probe.h"

#include <QString>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <set>

using nlohmann::json;
using vorlen::test::DevServer;

namespace {

TEST(DemoAccountTest, SeededOnceWithALibraryAndThePasswordFromItsFile)
{
    const std::string dir = vorlen::test::makeTempDir("vorlen-demo-");
    const std::string passwordFile = dir + "/password";
    // This password ends in a newline and the later one does not, yet both sign in: the line end
    // is no part of the password.
    std::ofstream(passwordFile) << "first-demo-password\n";
    {
        DevServer server(true, dir,
                         {"--demo-account", "demo@vorlen.test", "--demo-password-file", passwordFile});
        const auto login =
            server.call("POST", "/v1/auth/login", "",
                        json{{"email", "demo@vorlen.test"}, {"password", "first-demo-password"}});
        ASSERT_EQ(login.status, 200) << login.raw;
        const std::string token = login.body["token"];
        std::set<std::string> statuses;
        const auto meetings = server.call("GET", "/v1/meetings?sort=date", token).body;
        for (const auto& m : meetings)
            statuses.insert(m["status"]);
        // Compares the whole set, so a missing status fails the test and so does an additional
        // one.
        EXPECT_EQ(statuses, (std::set<std::string>{"ready", "processing", "error"}));
        EXPECT_EQ(server.call("GET", "/v1/meetings?sort=date&trashed=true", token).body.size(), 1u);
        bool nested = false;
        for (const auto& f : server.call("GET", "/v1/folders", token).body)
            nested = nested || !f["parentId"].is_null();
        EXPECT_TRUE(nested);
        // Relies on the order of the seeded library: the second meeting by date has to be one with
        // a transcript and a summary.
        const std::string ready = meetings[1]["id"];
        const auto bundle = server.call("GET", "/v1/meetings/" + ready, token).body;
        EXPECT_TRUE(bundle.contains("transcript"));
        EXPECT_TRUE(bundle.contains("summary"));

        // A new password file takes effect at the next start; the library is not seeded twice.
        std::ofstream(passwordFile, std::ios::trunc) << "second-demo-password";
        // Restarts on the same directory, so the account and its meetings are there already when
        // the server reads the new password.
        server.restart();
        EXPECT_EQ(server
                      .call("POST", "/v1/auth/login", "",
                            json{{"email", "demo@vorlen.test"}, {"password", "first-demo-password"}})
                      .status,
                  401);
        const auto again =
            server.call("POST", "/v1/auth/login", "",
                        json{{"email", "demo@vorlen.test"}, {"password", "second-demo-password"}});
        ASSERT_EQ(again.status, 200);
        // A second seeding would make this list longer than the one fetched before the restart.
        EXPECT_EQ(server.call("GET", "/v1/meetings?sort=date", again.body["token"]).body.size(),
                  meetings.size());
    }
    std::filesystem::remove_all(dir);
}

// The demo server with its library, signed in.
struct DemoLibrary
{
    // Writing the password file is part of the initialiser list, because the server is started
    // there too and is given the file's path.
    explicit DemoLibrary(const std::string& dir)
        : passwordFile(writePassword(dir)),
          server(true, dir, {"--demo-account", "demo@vorlen.test", "--demo-password-file", passwordFile})
    {
        const auto login = server.call("POST", "/v1/auth/login", "",
                                       json{{"email", "demo@vorlen.test"}, {"password", "demo-password"}});
        // A refused sign-in leaves the token empty instead of throwing, so a test can assert on
        // it.
        token = login.body.value("token", "");
    }

    static std::string writePassword(const std::string& dir)
    {
        std::ofstream(dir + "/password") << "demo-password";
        return dir + "/password";
    }

    json bundle(const std::string& name) const
    {
        // Display names are taken as unique: the first match is returned, and a null value when
        // there is none.
        for (const auto& meeting : server.call("GET", "/v1/meetings?sort=date", token).body)
            if (meeting["displayName"] == name)
                return server.call("GET", "/v1/meetings/" + meeting["id"].get<std::string>(), token).body;
        return {};
    }

    // The medium as the app downloads it, in a file of the test's.
    std::string download(const json& bundle, const std::string& kind, const std::string& into) const
    {
        const auto reply = server.call(
            "GET", "/v1/meetings/" + bundle["meeting"]["id"].get<std::string>() + "/media/" + kind, token);
        // The reply is written whatever its status, but the path is returned only for a 200; an
        // empty string tells the caller that the download failed.
        std::ofstream(into, std::ios::binary) << reply.raw;
        return reply.status == 200 ? into : std::string();
    }

    // Must stay declared before the server: members are initialised in this order, and the
    // server's arguments use the path.
    std::string passwordFile;
    DevServer server;
    std::string token;
};

// A whole WAV track decoded to mono samples in memory, one for each frame, so that a time maps
// straight to an index.
struct Track
{
    std::vector<float> samples;
    unsigned rate = 0;

    explicit Track(const std::string& path)
    {
        vorlen::server::WavReader reader(path);
        rate = reader.format().sampleRate;
        reader.readMono(samples, static_cast<size_t>(reader.frameCount()));
    }
    // Multiplies before dividing, so the integer division loses less than a millisecond.
    long long durationMs() const { return static_cast<long long>(samples.size()) * 1000 / rate; }
    // Highest absolute sample from `fromMs` up to but not including `toMs`, cut off at the track's
    // end. At 16000 Hz, 500 to 750 ms covers samples 8000 to 11999. An empty range gives 0.
    double peak(long long fromMs, long long toMs) const
    {
        double peak = 0;
        for (auto i = static_cast<size_t>(fromMs * rate / 1000);
             i < std::min(samples.size(), static_cast<size_t>(toMs * rate / 1000)); ++i)
            peak = std::max(peak, std::abs(double(samples[i])));
        return peak;
    }
};

// Every segment is heard on its speaker's track, where the transcript places it, and nothing is
// heard between segments: the highlighted line follows the voice.
void expectSpokenWhereTranscribed(const json& transcript, const std::map<std::string, const Track*>& trackOf)
{
    const auto& segments = transcript["segments"];
    // The ASSERT macros return from this function only, which is why it returns void; the calling
    // test goes on after a failure here.
    ASSERT_FALSE(segments.empty());
    for (const auto& [speaker, track] : trackOf)
        EXPECT_NEAR(track->durationMs(), transcript["durationMs"].get<long long>(), 5) << speaker;
    long long previousEnd = 0;
    for (const auto& segment : segments) {
        const long long start = segment["startMs"], end = segment["endMs"];
        const std::string speaker = segment["speakerId"];
        ASSERT_LT(start, end);
        // Guards the at() below, which would throw for a speaker without a track.
        ASSERT_TRUE(trackOf.count(speaker)) << speaker;
        for (const auto& [other, track] : trackOf) {
            const double heard = track->peak(start, end);
            // Compares tracks, not speaker names. When several speakers share one microphone
            // track, it counts as each one's own; by name, the others would be expected to be
            // silent on the very track that carries the voice.
            if (track == trackOf.at(speaker)) {
                EXPECT_GT(heard, 0.05) << segment.dump();
            } else {
                // Exactly zero, not merely quiet: the other side's track has to hold pure digital
                // silence here.
                EXPECT_EQ(heard, 0.0) << "heard on " << other << "'s track: " << segment.dump();
            }
        }
        // Looks at the gap from the end of the previous segment, or from the start of the
        // recording, up to this one. Segments that touch leave an empty range, whose peak is 0.
        for (const auto& [other, track] : trackOf)
            EXPECT_EQ(track->peak(previousEnd, start), 0.0) << "sound before " << segment.dump();
        previousEnd = end;
    }
}

class DemoMediaTest : public ::testing::Test
{
protected:
    // The DemoLibrary is local to each test body, so its server is already destroyed when the
    // directory is removed.
    void TearDown() override { std::filesystem::remove_all(m_dir); }
    std::string m_dir = vorlen::test::makeTempDir("vorlen-demo-media-");
};

TEST_F(DemoMediaTest, ThePlanningMeetingSpeaksEachLineInItsSpeakersVoiceAtItsTime)
{
    DemoLibrary demo(m_dir);
    ASSERT_FALSE(demo.token.empty());
    const json bundle = demo.bundle("Release roadmap planning");
    ASSERT_FALSE(bundle.is_null());
    EXPECT_TRUE(bundle["hasMicrophone"]);
    EXPECT_FALSE(bundle["hasWebcam"]);
    const std::string mic = demo.download(bundle, "microphone", m_dir + "/mic.wav");
    ASSERT_FALSE(mic.empty());
    const Track track(mic);
    std::map<std::string, const Track*> trackOf;
    // One microphone recorded the whole room, so each speaker maps to the same track.
    for (const auto& speaker : bundle["transcript"]["speakers"])
        trackOf[speaker] = &track;
    EXPECT_EQ(trackOf.size(), 4u);
    expectSpokenWhereTranscribed(bundle["transcript"], trackOf);
    EXPECT_EQ(bundle["meeting"]["durationMs"], bundle["transcript"]["durationMs"]);
}

TEST_F(DemoMediaTest, TheCallHasBothSidesOnTheirOwnTracksAndAVideoAsLongAsTheMeeting)
{
    DemoLibrary demo(m_dir);
    const json bundle = demo.bundle("Engineering sync");
    ASSERT_FALSE(bundle.is_null());
    EXPECT_TRUE(bundle["hasMicrophone"]);
    EXPECT_TRUE(bundle["hasSystemAudio"]);
    ASSERT_TRUE(bundle["hasWebcam"]);
    const Track mic(demo.download(bundle, "microphone", m_dir + "/mic.wav"));
    const Track system(demo.download(bundle, "system", m_dir + "/system.wav"));
    // Passing two different tracks also makes the helper demand that each side is silent while the
    // other speaks.
    expectSpokenWhereTranscribed(bundle["transcript"], {{"speaker_1", &mic}, {"speaker_2", &system}});

    const auto video = vorlen::test::probeVideoFile(
        QString::fromStdString(demo.download(bundle, "webcam", m_dir + "/cam.mp4")));
    EXPECT_EQ(video.codec, "video/x-h264") << video.discoverError.toStdString();
    // Measured by decoding the video, so a file whose header merely claims the right length would
    // not pass.
    EXPECT_NEAR(video.decodedSeconds, bundle["transcript"]["durationMs"].get<double>() / 1000, 0.2)
        << video.decodeError.toStdString();
}

TEST_F(DemoMediaTest, ASecondSeedOfTheSameDataFolderTakesTheRecordingsFromItsCache)
{
    std::map<std::string, std::filesystem::file_time_type> made;
    std::string firstMic;
    {
        DemoLibrary demo(m_dir);
        firstMic = demo.server.call("GET", "/v1/meetings/" +
                                               demo.bundle("Release roadmap planning")["meeting"]["id"].get<std::string>() +
                                               "/media/microphone",
                                    demo.token)
                       .raw;
        // Remembers when each cached file was last written, to be compared after the second
        // seeding.
        for (const auto& entry : std::filesystem::directory_iterator(demo.server.dataDir() + "/data/demo-media"))
            made[entry.path().filename().string()] = entry.last_write_time();
        // The server has to be stopped first, as it holds the database open. The -wal and -shm
        // files are SQLite's companions to it and go as well, so nothing of the old library is
        // left; removing a file that does not exist is no error.
        demo.server.stop();
        // A new database, the same data folder: the library is seeded again.
        for (const char* file : {"vorlen.db", "vorlen.db-wal", "vorlen.db-shm"})
            std::filesystem::remove(demo.server.dataDir() + "/data/" + file);
        demo.server.restart();
        // The account was seeded anew with the new database, so the test signs in again for a
        // fresh token.
        const auto login = demo.server.call("POST", "/v1/auth/login", "",
                                            json{{"email", "demo@vorlen.test"}, {"password", "demo-password"}});
        ASSERT_EQ(login.status, 200);
        demo.token = login.body["token"];
        const json bundle = demo.bundle("Release roadmap planning");
        EXPECT_TRUE(bundle["hasMicrophone"]);
        EXPECT_EQ(demo.download(bundle, "microphone", m_dir + "/again.wav").empty(), false);
        std::ifstream again(m_dir + "/again.wav", std::ios::binary);
        // Passing both ends of both ranges makes a difference in length fail as well as a
        // difference in bytes.
        EXPECT_TRUE(std::equal(std::istreambuf_iterator<char>(again), {}, firstMic.begin(), firstMic.end()));
        std::map<std::string, std::filesystem::file_time_type> after;
        for (const auto& entry : std::filesystem::directory_iterator(demo.server.dataDir() + "/data/demo-media"))
            after[entry.path().filename().string()] = entry.last_write_time();
        // Equal maps mean the same file names with the same write times: no recording was added,
        // removed or written again.
        EXPECT_EQ(after, made);
    }
    // Two empty folders would also compare equal, so this makes sure that there was a cache to
    // reuse.
    EXPECT_FALSE(made.empty());
}

} // namespace
