#pragma once

#include "server/processing/audio_reader.h"

struct mpg123_handle_struct;

namespace vorlen::server {

// Decodes an MPEG audio file (MP3) through libmpg123, gaplessly: the encoder's delay and padding
// named in a LAME tag are dropped, so the length is the recorded length. Throws WavError.
class Mp3Reader : public AudioReader
{
public:
    explicit Mp3Reader(const std::string& path);
    ~Mp3Reader() override;
    Mp3Reader(const Mp3Reader&) = delete;
    Mp3Reader& operator=(const Mp3Reader&) = delete;

    std::uint32_t sampleRate() const override { return m_rate; }
    std::int64_t durationMs() const override;
    size_t readMono(std::vector<float>& out, size_t maxFrames) override;

    // True when the file starts (after any ID3v2 tag) with two consecutive MPEG audio frame
    // headers: enough to tell an MP3 from text, a WAV or random bytes without decoding it.
    static bool looksLikeMp3(const std::string& path);

private:
    mpg123_handle_struct* m_handle = nullptr;
    std::uint32_t m_rate = 0;
    std::int64_t m_frames = -1;
    bool m_done = false;
};

} // namespace vorlen::server
