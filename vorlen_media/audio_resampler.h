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
    // Medium quality is for passes that read whole recordings again (echo removal), where speech
    // stays intact far beyond what a listener or the echo canceller can tell.
    enum class Quality { medium, high };

    // The rates may be fractional, which is how a clock that runs slightly fast or slow is followed.
    AudioResampler(double inputRate, double outputRate, Quality quality = Quality::high);
    ~AudioResampler();
    AudioResampler(const AudioResampler&) = delete;
    AudioResampler& operator=(const AudioResampler&) = delete;

    // Appends the converted samples for `count` more input samples to `out`.
    void process(const float* samples, std::size_t count, std::vector<float>& out);
    // Appends what the filter still holds; no input after it.
    void flush(std::vector<float>& out);
    // Converts a whole signal at once.
    static std::vector<float> convert(const std::vector<float>& samples, double inputRate, double outputRate,
                                      Quality quality = Quality::high);

private:
    void run(const float* samples, std::size_t count, std::vector<float>& out);

    soxr* m_soxr = nullptr;
    double m_ratio;
};

} // namespace vorlen
