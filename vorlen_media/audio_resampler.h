#pragma once

#include <cstddef>
#include <vector>

struct soxr;

namespace vorlen {

// Mono float sample-rate conversion through libsoxr, streamed block by block.
// Failures throw std::runtime_error.
class AudioResampler
{
public:
    AudioResampler(double inputRate, double outputRate);
    ~AudioResampler();
    AudioResampler(const AudioResampler&) = delete;
    AudioResampler& operator=(const AudioResampler&) = delete;

    // Appends the converted samples for `count` more input samples to `out`.
    void process(const float* samples, std::size_t count, std::vector<float>& out);
    // Appends what the filter still holds; no input after it.
    void flush(std::vector<float>& out);

private:
    void run(const float* samples, std::size_t count, std::vector<float>& out);

    soxr* m_soxr = nullptr;
    double m_ratio;
};

} // namespace vorlen
