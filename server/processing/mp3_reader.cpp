/*
 * Recognises MP3 files by their frame headers and decodes them to mono float samples through
 * libmpg123. looksLikeMp3 needs no decoder: it skips a leading tag and uses the computed length of
 * one frame to find the next. The constructor opens and scans the whole file, so rate and length
 * are fixed before the first readMono call, which then moves forward through the stream until the
 * decoder reports its end.
 */
#include "server/processing/mp3_reader.h"

#include "server/processing/wav_reader.h"

#include <array>
#include <fstream>
#include <mpg123.h>
#include <mutex>

namespace vorlen::server {

namespace {

// The byte length of the MPEG audio frame whose header starts at `h`, or 0 when it is none.
size_t frameLength(const unsigned char* h)
{
    // A frame begins with eleven set bits: all of the first byte and the top three of the second.
    if (h[0] != 0xFF || (h[1] & 0xE0) != 0xE0)
        return 0;
    const int version = (h[1] >> 3) & 3; // 0: 2.5, 2: 2, 3: 1
    const int layer = (h[1] >> 1) & 3;   // 1: III, 2: II, 3: I
    const int bitrateIndex = (h[2] >> 4) & 15;
    const int rateIndex = (h[2] >> 2) & 3;
    const int padding = (h[2] >> 1) & 1;
    // These values are reserved, invalid or, for bitrate index 0, leave the bitrate open, so no
    // length can be computed. The check also keeps the table lookups below in range.
    if (version == 1 || layer == 0 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3)
        return 0;
    static constexpr std::array<std::array<int, 15>, 2> kLayer3Kbps{
        {{0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},
         {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}}};
    static constexpr std::array<std::array<int, 15>, 2> kLayer2Kbps{
        {{0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
         {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}}};
    static constexpr std::array<std::array<int, 15>, 2> kLayer1Kbps{
        {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
         {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256}}};
    static constexpr std::array<int, 3> kRates{44100, 48000, 32000};
    const int lsf = version == 3 ? 0 : 1;
    // The lower MPEG versions halve or quarter the base rate: 44100 becomes 22050 for version 2
    // and 11025 for 2.5.
    const int rate = kRates[static_cast<size_t>(rateIndex)] >> (version == 3 ? 0 : version == 2 ? 1 : 2);
    const auto bi = static_cast<size_t>(bitrateIndex);
    if (layer == 3)
        return static_cast<size_t>((12 * kLayer1Kbps[static_cast<size_t>(lsf)][bi] * 1000 / rate + padding) *
                                   4);
    const int kbps =
        layer == 2 ? kLayer2Kbps[static_cast<size_t>(lsf)][bi] : kLayer3Kbps[static_cast<size_t>(lsf)][bi];
    // Layer III frames of the lower versions hold half as many samples, hence 72. Header bytes FF
    // FB 90 mean version 1, layer III, 128 kbps, 44100 Hz: 144 * 128000 / 44100 gives 417 bytes,
    // or 418 with padding.
    const int perFrame = layer == 1 && lsf ? 72 : 144;
    return static_cast<size_t>(perFrame * kbps * 1000 / rate + padding);
}

void initOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { mpg123_init(); });
}

} // namespace

bool Mp3Reader::looksLikeMp3(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::array<unsigned char, 10> id3{};
    if (!in.read(reinterpret_cast<char*>(id3.data()), id3.size()))
        return false;
    std::streamoff start = 0;
    if (id3[0] == 'I' && id3[1] == 'D' && id3[2] == '3') {
        // Tag sizes use seven bits per byte, so a set top bit means this is no valid tag.
        if ((id3[6] | id3[7] | id3[8] | id3[9]) & 0x80)
            return false;
        // Size bytes 0, 0, 2, 1 give 2 * 128 + 1 = 257, so audio starts at 267, or at 277 when the
        // flag announces a ten-byte footer.
        const std::streamoff size = id3[6] << 21 | id3[7] << 14 | id3[8] << 7 | id3[9];
        start = 10 + size + ((id3[5] & 0x10) ? 10 : 0);
    }
    std::array<unsigned char, 4> header{};
    in.clear();
    in.seekg(start);
    if (!in.read(reinterpret_cast<char*>(header.data()), header.size()))
        return false;
    const size_t first = frameLength(header.data());
    if (first == 0)
        return false;
    // One matching header could be chance, so a second must follow exactly where the first frame
    // ends. A file that ends before that header is complete is accepted too.
    in.seekg(start + static_cast<std::streamoff>(first));
    if (!in.read(reinterpret_cast<char*>(header.data()), header.size()))
        return in.eof(); // a single frame and nothing after it
    return frameLength(header.data()) != 0;
}

Mp3Reader::Mp3Reader(const std::string& path)
{
    initOnce();
    int error = MPG123_OK;
    m_handle = mpg123_new(nullptr, &error);
    if (!m_handle)
        throw WavError("the MP3 decoder could not start");
    // The destructor does not run for a constructor that throws, so the handle is freed in the
    // catch block.
    try {
        mpg123_param(m_handle, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_GAPLESS | MPG123_MONO_MIX, 0);
        // Clears the accepted formats, then allows just mono float at each supported rate, which
        // is the layout readMono writes straight into its vector.
        mpg123_format_none(m_handle);
        const long* rates = nullptr;
        size_t count = 0;
        mpg123_rates(&rates, &count);
        for (size_t i = 0; i < count; ++i)
            mpg123_format(m_handle, rates[i], MPG123_MONO, MPG123_ENC_FLOAT_32);
        if (mpg123_open(m_handle, path.c_str()) != MPG123_OK)
            throw WavError("the file cannot be opened");
        // Reads every frame header once, so the length is exact rather than estimated.
        if (mpg123_scan(m_handle) != MPG123_OK)
            throw WavError("it is not an MP3 file");
        long rate = 0;
        int channels = 0, encoding = 0;
        if (mpg123_getformat(m_handle, &rate, &channels, &encoding) != MPG123_OK || rate <= 0)
            throw WavError("it is not an MP3 file");
        m_rate = static_cast<std::uint32_t>(rate);
        const off_t length = mpg123_length(m_handle);
        // An unknown length is treated as zero and refused, so a constructed reader has a positive
        // rate and frame count and durationMs cannot divide by zero.
        m_frames = length < 0 ? 0 : static_cast<std::int64_t>(length);
        if (m_frames == 0)
            throw WavError("it has no audio data");
    } catch (...) {
        mpg123_delete(m_handle);
        throw;
    }
}

Mp3Reader::~Mp3Reader()
{
    mpg123_delete(m_handle);
}

std::int64_t Mp3Reader::durationMs() const
{
    return m_frames * 1000 / m_rate;
}

// Decodes directly into the grown tail of out, then trims it to what arrived. Once the end is
// reached, later calls return 0.
size_t Mp3Reader::readMono(std::vector<float>& out, size_t maxFrames)
{
    if (m_done || maxFrames == 0)
        return 0;
    const size_t start = out.size();
    out.resize(start + maxFrames);
    size_t got = 0;
    while (got < maxFrames) {
        size_t bytes = 0;
        const int result = mpg123_read(m_handle, reinterpret_cast<unsigned char*>(out.data() + start + got),
                                       (maxFrames - got) * sizeof(float), &bytes);
        // Counted before the result is examined, because samples can arrive together with a status
        // other than OK.
        got += bytes / sizeof(float);
        if (result == MPG123_DONE) {
            m_done = true;
            break;
        }
        // A format change at the same rate is harmless and decoding goes on; a new rate would make
        // the duration and all later times wrong.
        if (result == MPG123_NEW_FORMAT) {
            long rate = 0;
            int channels = 0, encoding = 0;
            mpg123_getformat(m_handle, &rate, &channels, &encoding);
            if (static_cast<std::uint32_t>(rate) != m_rate)
                throw WavError("its sample rate changes midway");
            continue;
        }
        if (result != MPG123_OK) {
            // Keeps the samples decoded before the damage and drops the unfilled tail.
            out.resize(start + got);
            throw WavError("its audio data is damaged");
        }
    }
    out.resize(start + got);
    return got;
}

} // namespace vorlen::server
