#include "vorlen_echo/echo_alignment.h"

#include "vorlen_media/audio_resampler.h"
#include "vorlen_media/wav_file_reader.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numeric>

namespace vorlen {

namespace {

using Complex = std::complex<double>;

constexpr double kWindowSeconds = 4.0;
constexpr int kMaxWindows = 240;
// Windows overlap in a short recording, so that a few far-end sentences still give the fit enough
// measurements to be believed; a long one is spread over kMaxWindows.
constexpr double kMinStrideSeconds = 2.0;
// Below this level (about -55 dBFS) a window carries no speech worth correlating.
constexpr double kMinMeanSquare = 3e-6;
// The correlation peak must stand this far above the spread of the rest.
constexpr double kMinPeakRatio = 7.0;

void fft(std::vector<Complex>& a, bool inverse)
{
    const size_t n = a.size();
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap(a[i], a[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1) {
        const double angle = 2 * M_PI / static_cast<double>(len) * (inverse ? 1 : -1);
        const Complex step(std::cos(angle), std::sin(angle));
        for (size_t i = 0; i < n; i += len) {
            Complex w(1);
            for (size_t k = 0; k < len / 2; ++k) {
                const Complex u = a[i + k];
                const Complex v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
                w *= step;
            }
        }
    }
}

double meanSquare(const std::vector<float>& s)
{
    if (s.empty())
        return 0;
    double sum = 0;
    for (float v : s)
        sum += static_cast<double>(v) * v;
    return sum / static_cast<double>(s.size());
}

// Reads `seconds` from `at` (which may be negative: zeros before the start), at kRate.
std::vector<float> readSpan(WavFileReader& reader, double at, double seconds)
{
    const int rate = reader.sampleRate();
    const std::int64_t want = static_cast<std::int64_t>(seconds * rate);
    std::int64_t start = static_cast<std::int64_t>(std::floor(at * rate));
    std::vector<float> native(static_cast<size_t>(want), 0.0f);
    std::int64_t skip = 0;
    if (start < 0) {
        skip = -start;
        start = 0;
    }
    if (skip < want && start < reader.frames()) {
        reader.seek(start);
        reader.readMono(native.data() + skip, want - skip);
    }
    return AudioResampler::convert(native, rate, EchoAlignmentEstimator::kRate,
                                   AudioResampler::Quality::medium);
}

} // namespace

bool EchoAlignmentEstimator::measureWindow(const std::vector<float>& microphone,
                                           const std::vector<float>& meeting, double& delaySeconds,
                                           EchoDelayRange range)
{
    if (meanSquare(microphone) < kMinMeanSquare || meanSquare(meeting) < kMinMeanSquare)
        return false;
    size_t n = 1;
    while (n < microphone.size() + meeting.size())
        n <<= 1;
    std::vector<Complex> mic(n), ref(n);
    for (size_t i = 0; i < microphone.size(); ++i)
        mic[i] = microphone[i];
    for (size_t i = 0; i < meeting.size(); ++i)
        ref[i] = meeting[i];
    fft(mic, false);
    fft(ref, false);
    for (size_t i = 0; i < n; ++i) {
        const Complex cross = std::conj(mic[i]) * ref[i];
        const double magnitude = std::abs(cross);
        mic[i] = magnitude > 1e-12 ? cross / magnitude : Complex(0);
    }
    fft(mic, true);
    // Lag k: microphone[i] lines up with meeting[i + k]; delay = range.max - k / rate.
    const int maxLag = static_cast<int>((range.max - range.min) * kRate);
    int best = 0;
    double bestValue = -1;
    double sum = 0;
    double sumSquares = 0;
    for (int k = 0; k <= maxLag; ++k) {
        const double v = mic[static_cast<size_t>(k)].real();
        sum += v;
        sumSquares += v * v;
        if (v > bestValue) {
            bestValue = v;
            best = k;
        }
    }
    const double count = maxLag + 1;
    const double mean = sum / count;
    const double spread = std::sqrt(std::max(1e-30, sumSquares / count - mean * mean));
    if ((bestValue - mean) / spread < kMinPeakRatio)
        return false;
    double offset = 0;
    if (best > 0 && best < maxLag) {
        const double l = mic[static_cast<size_t>(best - 1)].real();
        const double r = mic[static_cast<size_t>(best + 1)].real();
        const double denominator = l - 2 * bestValue + r;
        if (denominator < 0)
            offset = std::clamp(0.5 * (l - r) / denominator, -0.5, 0.5);
    }
    delaySeconds = range.max - (best + offset) / kRate;
    return true;
}

EchoAlignment EchoAlignmentEstimator::fit(std::vector<Window> windows)
{
    EchoAlignment result;
    if (windows.empty())
        return result;
    std::vector<double> delays;
    for (const auto& w : windows)
        delays.push_back(w.delaySeconds);
    std::nth_element(delays.begin(), delays.begin() + static_cast<long>(delays.size() / 2), delays.end());
    const double median = delays[delays.size() / 2];
    // Windows far from the median are false peaks (a near-end voice that happens to correlate).
    // The tolerance is wide enough for an hour of 200 ppm drift around the middle.
    std::erase_if(windows, [&](const Window& w) { return std::abs(w.delaySeconds - median) > 0.4; });
    double intercept = median;
    double slope = 0;
    for (int round = 0; round < 4 && windows.size() >= 3; ++round) {
        double sx = 0, sy = 0, sxx = 0, sxy = 0;
        for (const auto& w : windows) {
            sx += w.atSeconds;
            sy += w.delaySeconds;
            sxx += w.atSeconds * w.atSeconds;
            sxy += w.atSeconds * w.delaySeconds;
        }
        const double n = static_cast<double>(windows.size());
        const double denominator = n * sxx - sx * sx;
        if (denominator <= 1e-9) {
            slope = 0;
            intercept = sy / n;
        } else {
            slope = (n * sxy - sx * sy) / denominator;
            intercept = (sy - slope * sx) / n;
        }
        const double tolerance = round == 0 ? 0.02 : 0.004;
        const size_t before = windows.size();
        std::erase_if(windows, [&](const Window& w) {
            return std::abs(w.delaySeconds - (intercept + slope * w.atSeconds)) > tolerance;
        });
        if (windows.size() == before && round > 0)
            break;
    }
    if (windows.size() < 3) {
        // One window alone may be a chance likeness; two that agree are an echo at a fixed delay.
        if (windows.size() < 2 || std::abs(windows[0].delaySeconds - windows[1].delaySeconds) > 0.004)
            return result;
        slope = 0;
        intercept = (windows[0].delaySeconds + windows[1].delaySeconds) / 2;
    }
    // Windows that overlap share their sound, and with it a chance likeness: what agrees must span
    // at least two windows that do not.
    const auto [first, last] =
        std::minmax_element(windows.begin(), windows.end(),
                            [](const Window& a, const Window& b) { return a.atSeconds < b.atSeconds; });
    if (last->atSeconds - first->atSeconds < kWindowSeconds)
        return result;
    // Real clocks stay within a few hundred ppm; anything beyond is a poor fit.
    if (std::abs(slope) > 1e-3) {
        slope = 0;
        intercept = median;
    }
    result.delaySeconds = intercept;
    result.drift = slope;
    result.measurements = static_cast<int>(windows.size());
    return result;
}

EchoAlignment EchoAlignmentEstimator::estimate(WavFileReader& microphone, WavFileReader& meeting,
                                               EchoDelayRange range)
{
    const double micSeconds = static_cast<double>(microphone.frames()) / microphone.sampleRate();
    const double usable = micSeconds - kWindowSeconds;
    std::vector<Window> windows;
    if (usable >= 0) {
        const int count =
            std::max(1, std::min(kMaxWindows, static_cast<int>(usable / kMinStrideSeconds) + 1));
        const double stride = count > 1 ? usable / (count - 1) : 0;
        for (int i = 0; i < count; ++i) {
            const double at = i * stride;
            const auto mic = readSpan(microphone, at, kWindowSeconds);
            const auto ref = readSpan(meeting, at - range.max, kWindowSeconds + range.max - range.min);
            double delay = 0;
            if (measureWindow(mic, ref, delay, range))
                windows.push_back({at + kWindowSeconds / 2, delay});
        }
    }
    return fit(std::move(windows));
}

} // namespace vorlen
