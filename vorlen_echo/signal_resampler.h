#pragma once

#include <cstddef>
#include <vector>

struct soxr;

namespace vorlen {

// Streaming sample-rate conversion of one channel of float samples (libsoxr). The rates may be
// fractional, which is how a clock that runs slightly fast or slow is followed.
class SignalResampler
{
public:
    SignalResampler(double inputRate, double outputRate);
    ~SignalResampler();
    SignalResampler(const SignalResampler&) = delete;
    SignalResampler& operator=(const SignalResampler&) = delete;

    // Converts `count` samples and appends what comes out to `out`.
    void push(const float* samples, size_t count, std::vector<float>& out);
    // Appends the samples still held inside the filter.
    void flush(std::vector<float>& out);

    // Converts a whole signal at once.
    static std::vector<float> convert(const std::vector<float>& samples, double inputRate, double outputRate);

private:
    soxr* m_soxr = nullptr;
    double m_ratio;
};

} // namespace vorlen
