#pragma once

#include <QString>
#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

namespace vorlen {

// Turns mono float samples in [-1, 1] at inputRate() into the bytes of a compressed file.
// Failures throw std::runtime_error.
class AudioEncoder
{
public:
    virtual ~AudioEncoder() = default;

    // The mono sample rate the encoder takes; the caller resamples to it.
    virtual int inputRate() const = 0;
    // The file name extension of what it writes, dot included.
    virtual QString fileExtension() const = 0;
    // Appends the bytes for `count` more samples to `out`.
    virtual void encode(const float* samples, std::size_t count, std::vector<unsigned char>& out) = 0;
    // Appends the last bytes; nothing is encoded after it.
    virtual void finish(std::vector<unsigned char>& out) = 0;
    // After finish(): bytes that overwrite the start of the file (a header that knows the whole
    // length, so that players and decoders know where the audio starts and ends), or none.
    virtual std::vector<unsigned char> leadingBytes() = 0;
};

using AudioEncoderFactory = std::function<std::unique_ptr<AudioEncoder>()>;

} // namespace vorlen
