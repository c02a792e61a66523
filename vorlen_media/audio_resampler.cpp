/*
 * Resamples a mono float stream through one soxr handle, whose filter state links successive
 * blocks. Blocks and the closing flush share one loop, which tells them apart by whether the input
 * pointer is null. Part of a block's output can stay in the filter until a later call, so a stream
 * is complete only after the flush.
 */
#include "vorlen_media/audio_resampler.h"

#include <cmath>
#include <soxr.h>
#include <stdexcept>
#include <string>

namespace vorlen {

AudioResampler::AudioResampler(double inputRate, double outputRate, Quality quality)
    : m_ratio(outputRate / inputRate)
{
    soxr_error_t error = nullptr;
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    const soxr_quality_spec_t recipe = soxr_quality_spec(quality == Quality::high ? SOXR_HQ : SOXR_MQ, 0);
    m_soxr = soxr_create(inputRate, outputRate, 1, &error, &io, &recipe, nullptr);
    if (error) {
        // The destructor does not run for a constructor that throws, so the handle is released
        // here.
        soxr_delete(m_soxr);
        throw std::runtime_error(std::string("the resampler could not start: ") + error);
    }
}

AudioResampler::~AudioResampler()
{
    soxr_delete(m_soxr);
}

void AudioResampler::process(const float* samples, std::size_t count, std::vector<float>& out)
{
    // An empty vector may hand over a null pointer, which run() would take for the end of the
    // stream.
    if (count > 0)
        run(samples, count, out);
}

void AudioResampler::flush(std::vector<float>& out)
{
    run(nullptr, 0, out);
}

std::vector<float> AudioResampler::convert(const std::vector<float>& samples, double inputRate,
                                           double outputRate, Quality quality)
{
    AudioResampler resampler(inputRate, outputRate, quality);
    std::vector<float> out;
    out.reserve(static_cast<std::size_t>(static_cast<double>(samples.size()) * outputRate / inputRate) + 64);
    resampler.process(samples.data(), samples.size(), out);
    resampler.flush(out);
    return out;
}

void AudioResampler::run(const float* samples, std::size_t count, std::vector<float>& out)
{
    // A null input tells soxr the stream ended; it then hands out its tail over as many calls as
    // it needs.
    std::size_t consumed = 0;
    for (;;) {
        // 65536 samples at a ratio of 0.5 get room for 36864; a flush has a count of 0 and gets
        // 4096 per call.
        const std::size_t room =
            static_cast<std::size_t>(std::ceil(static_cast<double>(count) * m_ratio)) + 4096;
        const std::size_t start = out.size();
        out.resize(start + room);
        std::size_t used = 0, produced = 0;
        const soxr_error_t error =
            soxr_process(m_soxr, samples ? samples + consumed : nullptr, samples ? count - consumed : 0,
                         &used, out.data() + start, room, &produced);
        out.resize(start + produced);
        if (error)
            throw std::runtime_error(std::string("the resampler failed: ") + error);
        consumed += used;
        // A block is finished once soxr has taken all of it, a flush once a call yields nothing.
        if (samples ? consumed >= count : produced == 0)
            return;
    }
}

} // namespace vorlen
