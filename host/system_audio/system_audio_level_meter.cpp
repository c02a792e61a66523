/*
 * Folds a PCM byte stream into peak and silence readings. Counters and a split sample's first byte
 * outlive each call, so blocks must arrive in stream order.
 */
#include "host/system_audio/system_audio_level_meter.h"

#include <algorithm>

namespace vorlen {

SystemAudioLevelMeter::SystemAudioLevelMeter(int sampleRate, int channels, std::int64_t framesPerReading)
    : m_sampleRate(sampleRate), m_channels(channels),
      m_framesPerReading(std::max<std::int64_t>(framesPerReading, 1))
{}

std::optional<SystemAudioLevelMeter::Reading> SystemAudioLevelMeter::add(const char* data, std::int64_t size)
{
    std::optional<Reading> reading;
    const auto take = [&](std::int16_t sample) {
        // Negating as int lets -32768 become 32768, which 16 bits cannot hold; the later division
        // then slightly exceeds 1, hence its cap.
        m_peak = std::max(m_peak, sample < 0 ? -int(sample) : int(sample));
        m_frameSilent = m_frameSilent && sample == 0;
        if (++m_channelInFrame < m_channels)
            return;
        m_channelInFrame = 0;
        m_silentFrames = m_frameSilent ? m_silentFrames + 1 : 0;
        m_frameSilent = true;
        if (++m_framesInReading < m_framesPerReading)
            return;
        // The silent run is not reset with the peak, so it spans readings: 48000 silent frames at
        // 48000 Hz give 1000 ms. A later reading in the same block replaces this one.
        reading = Reading{std::min(1.0, m_peak / 32767.0), m_silentFrames * 1000 / m_sampleRate};
        m_framesInReading = 0;
        m_peak = 0;
    };
    const auto* bytes = reinterpret_cast<const unsigned char*>(data);
    std::int64_t i = 0;
    if (m_hasCarry && size > 0) {
        m_hasCarry = false;
        // The carried byte is the low one: 0x34, then 0x12, makes 0x1234.
        take(static_cast<std::int16_t>(static_cast<std::uint16_t>(m_carry | (bytes[0] << 8))));
        i = 1;
    }
    // Whole samples two bytes at a time; a block may end inside one.
    for (; i + 1 < size; i += 2)
        take(static_cast<std::int16_t>(static_cast<std::uint16_t>(bytes[i] | (bytes[i + 1] << 8))));
    if (i < size) {
        m_carry = bytes[i];
        m_hasCarry = true;
    }
    return reading;
}

} // namespace vorlen
