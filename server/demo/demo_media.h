#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace vorlen::server {

// Recordings for the demo library, made from the demo transcripts with espeak-ng and GStreamer and
// kept in a cache folder of their own, so that only the first start of a data folder pays for them.
// Every file is named after a hash of what it was made from: a changed script makes new files.
class DemoMedia
{
public:
    explicit DemoMedia(std::string cacheDir);

    struct Voice
    {
        std::string espeakVoice; // e.g. "en-us+f3"
        int track = 0;           // which of the conversation's tracks the speaker is heard on
    };

    // The transcript's segments spoken one after another, each by its speaker's voice on its
    // speaker's track, with silence between. The segments' times and the transcript's length are
    // rewritten to where the words are heard. None when a voice cannot be made.
    struct Conversation
    {
        std::vector<std::string> tracks; // WAV files, all of the same length
        nlohmann::ordered_json transcript;
    };
    std::optional<Conversation> speak(const nlohmann::ordered_json& transcript,
                                      const std::map<std::string, Voice>& voiceBySpeakerId, int trackCount);

    // A camera-like video (H.264 in fragmented MP4) of the given length: a scrolling test picture.
    std::optional<std::string> video(long long durationMs);

private:
    std::string m_cacheDir;
};

} // namespace vorlen::server
