#pragma once

#include <cstdint>
#include <optional>

namespace vorlen {

// Measures captured interleaved 16-bit PCM for the service's level events: one reading per
// `framesPerReading` frames of audio, whatever the block sizes.
class SystemAudioLevelMeter
{
public:
    struct Reading
    {
        double peak = 0;           // highest magnitude since the previous reading, 0..1
        std::int64_t silentMs = 0; // digital silence (every sample zero) the audio ends on so far
    };

    SystemAudioLevelMeter(int sampleRate, int channels, std::int64_t framesPerReading);

    // Takes the next bytes of the stream; the newest reading completed within them, if any.
    std::optional<Reading> add(const char* data, std::int64_t size);

private:
    int m_sampleRate;
    int m_channels;
    std::int64_t m_framesPerReading;
    std::int64_t m_framesInReading = 0;
    std::int64_t m_silentFrames = 0;
    int m_peak = 0;
    int m_channelInFrame = 0;
    bool m_frameSilent = true;
    unsigned char m_carry = 0; // the first byte of a sample split between blocks
    bool m_hasCarry = false;
};

} // namespace vorlen
