#include "vorlen_media/mp3_audio_encoder.h"

#include <lame/lame.h>
#include <stdexcept>

namespace vorlen {

namespace {

// LAME's own bound for the output of one call: 1.25 × samples + 7200 bytes.
std::size_t outputBound(std::size_t samples)
{
    return samples + samples / 4 + 7200;
}

} // namespace

Mp3AudioEncoder::Mp3AudioEncoder(int sampleRate, int kbps) : m_lame(lame_init()), m_rate(sampleRate)
{
    if (!m_lame)
        throw std::runtime_error("the MP3 encoder could not start");
    lame_set_num_channels(m_lame, 1);
    lame_set_mode(m_lame, MONO);
    lame_set_in_samplerate(m_lame, sampleRate);
    lame_set_out_samplerate(m_lame, sampleRate);
    // Average bit rate rather than constant: at 24 kHz a 48 kbit/s frame is too small for the LAME
    // tag, and without the tag decoders cannot drop the encoder's delay and padding.
    lame_set_VBR(m_lame, vbr_abr);
    lame_set_VBR_mean_bitrate_kbps(m_lame, kbps);
    // Quality 5 costs about a second per ten minutes of audio here; better settings buy nothing
    // audible in speech at this rate.
    lame_set_quality(m_lame, 5);
    lame_set_bWriteVbrTag(m_lame, 1);
    if (lame_init_params(m_lame) < 0) {
        lame_close(m_lame);
        throw std::runtime_error("the MP3 encoder does not accept its settings");
    }
}

Mp3AudioEncoder::~Mp3AudioEncoder()
{
    lame_close(m_lame);
}

QString Mp3AudioEncoder::fileExtension() const
{
    return QStringLiteral(".mp3");
}

void Mp3AudioEncoder::encode(const float* samples, std::size_t count, std::vector<unsigned char>& out)
{
    constexpr std::size_t kChunk = 65536;
    for (std::size_t done = 0; done < count;) {
        const std::size_t n = std::min(kChunk, count - done);
        const std::size_t start = out.size();
        out.resize(start + outputBound(n));
        const int written =
            lame_encode_buffer_ieee_float(m_lame, samples + done, samples + done, static_cast<int>(n),
                                          out.data() + start, static_cast<int>(out.size() - start));
        if (written < 0) {
            out.resize(start);
            throw std::runtime_error("the MP3 encoder failed");
        }
        out.resize(start + static_cast<std::size_t>(written));
        done += n;
    }
}

void Mp3AudioEncoder::finish(std::vector<unsigned char>& out)
{
    const std::size_t start = out.size();
    out.resize(start + 7200);
    const int written = lame_encode_flush(m_lame, out.data() + start, 7200);
    if (written < 0) {
        out.resize(start);
        throw std::runtime_error("the MP3 encoder failed");
    }
    out.resize(start + static_cast<std::size_t>(written));
}

std::vector<unsigned char> Mp3AudioEncoder::leadingBytes()
{
    std::vector<unsigned char> frame(2880);
    const std::size_t size = lame_get_lametag_frame(m_lame, frame.data(), frame.size());
    frame.resize(size <= frame.size() ? size : 0);
    return frame;
}

AudioEncoderFactory Mp3AudioEncoder::factory(int sampleRate, int kbps)
{
    return [sampleRate, kbps] { return std::make_unique<Mp3AudioEncoder>(sampleRate, kbps); };
}

} // namespace vorlen
