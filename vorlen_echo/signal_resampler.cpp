/*
 * Converts one channel of floats between two sample rates with soxr, block by block. One soxr
 * handle lives as long as the object and carries the filter state from push to push, so blocks
 * must come in order, with a single flush at the end. Both append to the caller's vector, growing
 * it first and then cutting it to what soxr made.
 */
#include "vorlen_echo/signal_resampler.h"

#include <soxr.h>
#include <stdexcept>
#include <string>

namespace vorlen {

SignalResampler::SignalResampler(double inputRate, double outputRate) : m_ratio(outputRate / inputRate)
{
    soxr_error_t error = nullptr;
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    // Medium quality keeps speech intact far beyond what the canceller or a listener can tell.
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_MQ, 0);
    m_soxr = soxr_create(inputRate, outputRate, 1, &error, &io, &quality, nullptr);
    if (error)
        throw std::runtime_error(std::string("Cannot set up the resampler: ") + error);
}

SignalResampler::~SignalResampler()
{
    soxr_delete(m_soxr);
}

void SignalResampler::push(const float* samples, size_t count, std::vector<float>& out)
{
    size_t offset = 0;
    do {
        // Room for the expected output plus 64 to spare: 1000 samples from 16000 to 8000 Hz get
        // 564. Input that soxr did not take is offered again in the next round.
        const size_t room = static_cast<size_t>(static_cast<double>(count - offset) * m_ratio) + 64;
        const size_t before = out.size();
        out.resize(before + room);
        size_t used = 0;
        size_t made = 0;
        soxr_error_t error =
            soxr_process(m_soxr, samples + offset, count - offset, &used, out.data() + before, room, &made);
        out.resize(before + made);
        if (error)
            throw std::runtime_error(std::string("Resampling failed: ") + error);
        offset += used;
        // With nothing taken and nothing made, another round would change nothing, so the loop
        // ends instead of spinning.
        if (used == 0 && made == 0)
            break;
    } while (offset < count);
}

void SignalResampler::flush(std::vector<float>& out)
{
    for (;;) {
        const size_t before = out.size();
        out.resize(before + 4096);
        size_t made = 0;
        // Null input tells soxr that the stream has ended; it is asked again until it returns
        // nothing.
        soxr_error_t error = soxr_process(m_soxr, nullptr, 0, nullptr, out.data() + before, 4096, &made);
        out.resize(before + made);
        if (error)
            throw std::runtime_error(std::string("Resampling failed: ") + error);
        if (made == 0)
            break;
    }
}

std::vector<float> SignalResampler::convert(const std::vector<float>& samples, double inputRate,
                                            double outputRate)
{
    SignalResampler resampler(inputRate, outputRate);
    std::vector<float> out;
    out.reserve(static_cast<size_t>(static_cast<double>(samples.size()) * outputRate / inputRate) + 64);
    resampler.push(samples.data(), samples.size(), out);
    resampler.flush(out);
    return out;
}

} // namespace vorlen
