/*
 * Turns a demo transcript into spoken WAV tracks and makes a matching test video, with the results
 * kept in a cache folder. speak() hashes what is to be said into a base name and reuses the tracks
 * and timings found under it; otherwise it runs espeak-ng segment by segment, lays the samples out
 * on the tracks and saves the times. Either way the times go into a copy of the transcript.
 * video() follows the same pattern with gst-launch, keyed by frame count. Files meant for reuse
 * are renamed into place after writing, which is why finding one by name is enough.
 */
#include "server/demo/demo_media.h"

#include "server/core/crypto.h"
#include "server/processing/subprocess.h"
#include "server/processing/wav_reader.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

namespace vorlen::server {

namespace fs = std::filesystem;

namespace {

// These gaps are not part of the recipe that speak() hashes. After a change here, conversations
// already cached keep their old spacing unless the "speak-2" prefix changes too.
constexpr long long kFirstLineAtMs = 1200;
constexpr long long kPauseMs = 600;
constexpr long long kTailMs = 1500;

// Like the uploads they stand in for: readable by this user only.
void makePrivate(const std::string& path)
{
    std::error_code ignored;
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace, ignored);
}

void putLe(std::ofstream& out, std::uint32_t value, int bytes)
{
    // Lowest byte first whatever the host's byte order: 44100 is 0xAC44 and goes out in four bytes
    // as 44 AC 00 00.
    for (int i = 0; i < bytes; ++i)
        out.put(static_cast<char>(value >> (8 * i) & 0xFF));
}

// Written under a temporary name and renamed, so a killed start never leaves half a file in the cache.
bool writeMonoWav(const std::string& path, const std::vector<float>& samples, std::uint32_t rate)
{
    const std::string partial = path + ".part";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        // Two bytes a sample. The RIFF size counts everything after its own field, which is 36
        // bytes of header plus the data: 24000 samples give 48000 and 48036.
        const auto dataSize = static_cast<std::uint32_t>(samples.size() * 2);
        out.write("RIFF", 4);
        putLe(out, 36 + dataSize, 4);
        out.write("WAVEfmt ", 8);
        putLe(out, 16, 4);
        putLe(out, 1, 2); // integer PCM
        putLe(out, 1, 2); // mono
        putLe(out, rate, 4);
        putLe(out, rate * 2, 4);
        putLe(out, 2, 2);
        putLe(out, 16, 2);
        out.write("data", 4);
        putLe(out, dataSize, 4);
        for (float sample : samples) {
            // Clamped before scaling, so a sample beyond full scale stays at the limit instead of
            // wrapping to the opposite sign: 1.5 becomes 32767 and -1.5 becomes -32767.
            const auto value = static_cast<std::int16_t>(std::lround(std::clamp(sample, -1.0f, 1.0f) * 32767));
            putLe(out, static_cast<std::uint16_t>(value), 2);
        }
        // Flushed here so that a full disk is noticed before the rename; the closing brace then
        // closes the file.
        if (!out.flush())
            return false;
    }
    // Done before the rename, so the final name appears with its permissions already narrowed.
    makePrivate(partial);
    std::error_code ec;
    fs::rename(partial, path, ec);
    return !ec;
}

struct Spoken
{
    std::vector<float> samples;
    std::uint32_t rate = 0;
};

// Speaks one line into the scratch file and reads it back as mono samples. Each call overwrites
// the scratch file, so two lines must not be spoken into the same one at once.
std::optional<Spoken> speakLine(const std::string& espeak, const std::string& voice, const std::string& text,
                                const std::string& scratch)
{
    // The text goes through standard input, so no line of a script is ever taken for an option.
    const auto result = runProgram({espeak, "-v", voice, "-w", scratch, "--stdin"}, text);
    if (!result || result->exitCode != 0)
        return std::nullopt;
    try {
        WavReader reader(scratch);
        Spoken spoken;
        spoken.rate = reader.format().sampleRate;
        reader.readMono(spoken.samples, static_cast<size_t>(reader.frameCount()));
        return spoken;
    } catch (const WavError&) {
        return std::nullopt;
    }
}

std::string fingerprint(const std::string& recipe)
{
    // 16 hex digits are 64 bits of the hash, which keeps file names short.
    return crypto::hashToken(recipe).substr(0, 16);
}

// gst-launch reads its arguments as one pipeline description: a path goes in quotes, and a path
// that could end the quotes is not used.
std::optional<std::string> quotedForPipeline(const std::string& path)
{
    if (path.find_first_of("\"\\") != std::string::npos)
        return std::nullopt;
    return "\"" + path + "\"";
}

} // namespace

DemoMedia::DemoMedia(std::string cacheDir) : m_cacheDir(std::move(cacheDir))
{
    std::error_code ignored;
    fs::create_directories(m_cacheDir, ignored);
    fs::permissions(m_cacheDir, fs::perms::owner_all, fs::perm_options::replace, ignored);
}

std::optional<DemoMedia::Conversation> DemoMedia::speak(const nlohmann::ordered_json& transcript,
                                                        const std::map<std::string, Voice>& voiceBySpeakerId,
                                                        int trackCount)
{
    // The recipe holds all that shapes the sound except the gaps: track count, voice, track and
    // text. The transcript's own times are left out because they get replaced.
    std::string recipe = "speak-2|" + std::to_string(trackCount);
    for (const auto& segment : transcript.at("segments")) {
        const auto voice = voiceBySpeakerId.find(segment.at("speakerId").get<std::string>());
        // Checked for every segment before anything is made; the at() lookup and the track index
        // further down rely on it.
        if (voice == voiceBySpeakerId.end() || voice->second.track < 0 || voice->second.track >= trackCount)
            return std::nullopt;
        recipe += "|" + voice->second.espeakVoice + "@" + std::to_string(voice->second.track) + ":" +
                  segment.at("text").get<std::string>();
    }
    const std::string base = m_cacheDir + "/" + fingerprint(recipe);
    const std::string timingsPath = base + ".json";
    Conversation conversation;
    for (int track = 0; track < trackCount; ++track)
        conversation.tracks.push_back(base + "-" + std::to_string(track) + ".wav");

    auto timings = nlohmann::ordered_json::array();
    const bool cached =
        fs::exists(timingsPath) && std::all_of(conversation.tracks.begin(), conversation.tracks.end(),
                                               [](const std::string& path) { return fs::exists(path); });
    if (cached) {
        std::ifstream in(timingsPath);
        // With exceptions off, damaged JSON gives a discarded value that is not an array, so the
        // conversation is made again.
        timings = nlohmann::ordered_json::parse(in, nullptr, false);
    }
    // One start and end pair per segment plus the total length at the end: 12 segments need 13
    // entries.
    if (!cached || !timings.is_array() || timings.size() != transcript.at("segments").size() + 1) {
        const auto espeak = findProgram("espeak-ng");
        if (!espeak)
            return std::nullopt;
        const std::string scratch = base + ".line.wav";
        std::vector<std::vector<float>> tracks(static_cast<size_t>(trackCount));
        std::uint32_t rate = 0;
        long long at = kFirstLineAtMs;
        timings = nlohmann::ordered_json::array();
        for (const auto& segment : transcript.at("segments")) {
            const Voice& voice = voiceBySpeakerId.at(segment.at("speakerId").get<std::string>());
            auto line = speakLine(*espeak, voice.espeakVoice, segment.at("text").get<std::string>(), scratch);
            // Nothing here resamples, so the first line sets the rate and a line at another rate
            // fails the whole conversation.
            if (!line || (rate != 0 && line->rate != rate))
                return std::nullopt;
            rate = line->rate;
            const auto startFrame = static_cast<size_t>(at * rate / 1000);
            auto& samples = tracks[static_cast<size_t>(voice.track)];
            // Growing the track fills the gap before this line with zeros, which is silence. At
            // 22050 Hz a line at 1200 ms starts at frame 26460.
            samples.resize(std::max(samples.size(), startFrame + line->samples.size()));
            std::copy(line->samples.begin(), line->samples.end(), samples.begin() + static_cast<long>(startFrame));
            // Rounded up, so the segment ends after the line's last sample, never inside it.
            const long long length = (static_cast<long long>(line->samples.size()) * 1000 + rate - 1) / rate;
            timings.push_back({at, at + length});
            at += length + kPauseMs;
        }
        std::error_code ignored;
        fs::remove(scratch, ignored);
        // The pause added after the last line is swapped for the tail. One line of 2000 ms leaves
        // at = 3800, so the total is 3800 - 600 + 1500 = 4700 ms.
        const long long durationMs = at - kPauseMs + kTailMs;
        timings.push_back(durationMs);
        const auto frames = static_cast<size_t>(durationMs * rate / 1000);
        for (int track = 0; track < trackCount; ++track) {
            auto& samples = tracks[static_cast<size_t>(track)];
            // Pads each track to the common length, including a track on which nobody speaks.
            samples.resize(frames);
            if (!writeMonoWav(conversation.tracks[static_cast<size_t>(track)], samples, rate))
                return std::nullopt;
        }
        // Written last: timings without their tracks never count as a cached conversation.
        const std::string partialTimings = timingsPath + ".part";
        std::ofstream(partialTimings, std::ios::trunc) << timings.dump();
        makePrivate(partialTimings);
        // A failed rename is harmless to this call, which has its timings in memory; without the
        // file the next call makes the conversation again.
        fs::rename(partialTimings, timingsPath, ignored);
    }

    conversation.transcript = transcript;
    auto& segments = conversation.transcript["segments"];
    for (size_t i = 0; i < segments.size(); ++i) {
        segments[i]["startMs"] = timings[i][0];
        segments[i]["endMs"] = timings[i][1];
    }
    conversation.transcript["durationMs"] = timings.back();
    return conversation;
}

std::optional<std::string> DemoMedia::video(long long durationMs)
{
    constexpr int kFramesPerSecond = 15;
    // Whole frames, rounded down, and at least one: 4700 ms gives 70. The cache name depends on
    // this count alone, so a change to the pipeline below needs a new "video-1" prefix.
    const long long frames = std::max(1LL, durationMs * kFramesPerSecond / 1000);
    const std::string path =
        m_cacheDir + "/" + fingerprint("video-1|" + std::to_string(frames)) + ".mp4";
    if (fs::exists(path))
        return path;
    const auto launch = findProgram("gst-launch-1.0");
    const std::string partial = path + ".part";
    const auto location = quotedForPipeline(partial);
    if (!launch || !location)
        return std::nullopt;
    // As the camera writes it: 4:2:0 H.264 with a key frame a second, in one-second fragments. The
    // picture scrolls, so a player that shows a still frame is plain to see.
    const auto result = runProgram(
        {*launch, "-q", "videotestsrc", "num-buffers=" + std::to_string(frames), "pattern=smpte",
         "horizontal-speed=2", "!",
         "video/x-raw,width=640,height=360,framerate=" + std::to_string(kFramesPerSecond) + "/1", "!",
         "videoconvert", "!", "video/x-raw,format=I420", "!", "x264enc", "speed-preset=ultrafast",
         "tune=zerolatency", "bitrate=400", "key-int-max=" + std::to_string(kFramesPerSecond), "!", "mp4mux",
         "fragment-duration=1000", "!", "filesink", "location=" + *location});
    std::error_code ec;
    // A clean exit is not enough: the file must also exist and hold something before it may take
    // the cached name.
    if (!result || result->exitCode != 0 || !fs::exists(partial) || fs::file_size(partial, ec) == 0) {
        fs::remove(partial, ec);
        return std::nullopt;
    }
    makePrivate(partial);
    fs::rename(partial, path, ec);
    if (ec)
        return std::nullopt;
    return path;
}

} // namespace vorlen::server
