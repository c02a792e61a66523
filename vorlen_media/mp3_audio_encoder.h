#pragma once

#include "vorlen_media/audio_encoder.h"

struct lame_global_struct;

namespace vorlen {

// MP3 through LAME at an average bit rate, with the LAME tag that lets decoders drop the
// encoder's delay and padding, so the decoded length is the recorded length.
class Mp3AudioEncoder : public AudioEncoder
{
public:
    // Speech-grade defaults: at 24 kHz mono the voice band is whole, and 48 kbit/s keeps an hour
    // of a track near 21.6 MB.
    static constexpr int kDefaultRate = 24000;
    static constexpr int kDefaultKbps = 48;

    explicit Mp3AudioEncoder(int sampleRate = kDefaultRate, int kbps = kDefaultKbps);
    ~Mp3AudioEncoder() override;
    Mp3AudioEncoder(const Mp3AudioEncoder&) = delete;
    Mp3AudioEncoder& operator=(const Mp3AudioEncoder&) = delete;

    int inputRate() const override { return m_rate; }
    QString fileExtension() const override;
    void encode(const float* samples, std::size_t count, std::vector<unsigned char>& out) override;
    void finish(std::vector<unsigned char>& out) override;
    std::vector<unsigned char> leadingBytes() override;

    static AudioEncoderFactory factory(int sampleRate = kDefaultRate, int kbps = kDefaultKbps);

private:
    lame_global_struct* m_lame = nullptr;
    int m_rate;
};

} // namespace vorlen
