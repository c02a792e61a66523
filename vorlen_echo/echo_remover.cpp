/*
 * Takes the meeting audio's echo out of a microphone track. An alignment pass yields a delay and a
 * clock drift; without measurements the microphone is just copied as mono. Otherwise both tracks
 * are resampled to one processing rate, the meeting shifted and stretched onto the microphone's
 * clock, and go through the canceller frame by frame. The result returns to the microphone's rate
 * and is cut or padded to its length. Both readers must be repositioned after the alignment pass,
 * and the two buffers must advance in step, or the reference would slide off its echo.
 */
#include "vorlen_echo/echo_remover.h"

#include "vorlen_echo/webrtc_echo_canceller.h"
#include "vorlen_media/audio_resampler.h"
#include "vorlen_media/wav_file_reader.h"
#include "vorlen_media/wav_file_writer.h"

#include <QString>
#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

namespace vorlen {

namespace {

// A null `cancel` means the run cannot be stopped; a set flag takes effect at the next block.
void checkCancel(const std::atomic<bool>* cancel)
{
    if (cancel && cancel->load())
        throw std::runtime_error("Echo removal was cancelled");
}

void writeSamples(WavFileWriter& writer, const float* samples, size_t count, std::vector<std::int16_t>& pcm)
{
    pcm.resize(count);
    // The upper clamp lies one step below 1.0, because 1.0 would scale to 32768, which does not
    // fit in 16 bits; -1.0 gives exactly -32768.
    for (size_t i = 0; i < count; ++i)
        pcm[i] = static_cast<std::int16_t>(
            std::lrint(std::clamp(samples[i], -1.0f, 32767.0f / 32768.0f) * 32768.0f));
    writer.write(reinterpret_cast<const char*>(pcm.data()), static_cast<std::int64_t>(count * 2));
}

void copyUnchanged(WavFileReader& microphone, WavFileWriter& writer, const std::atomic<bool>* cancel)
{
    microphone.seek(0);
    std::vector<float> mono(static_cast<size_t>(microphone.sampleRate()));
    std::vector<std::int16_t> pcm;
    for (;;) {
        checkCancel(cancel);
        const std::int64_t got = microphone.readMono(mono.data(), microphone.sampleRate());
        if (got == 0)
            break;
        writeSamples(writer, mono.data(), static_cast<size_t>(got), pcm);
    }
}

} // namespace

EchoRemovalReport EchoRemover::run(const std::string& microphonePath, const std::string& meetingPath,
                                   const std::string& outputPath, const EchoRemovalOptions& options,
                                   const std::atomic<bool>* cancel)
{
    WavFileReader microphone(microphonePath);
    WavFileReader meeting(meetingPath);
    EchoRemovalReport report;
    report.alignment = EchoAlignmentEstimator::estimate(microphone, meeting);
    report.echoFound = report.alignment.measurements > 0;
    checkCancel(cancel);

    const int micRate = microphone.sampleRate();
    WavFileWriter writer(static_cast<std::uint32_t>(micRate), 1);
    writer.open(QString::fromStdString(outputPath));
    if (!report.echoFound) {
        copyUnchanged(microphone, writer, cancel);
        writer.finish();
        return report;
    }

    const double rate = options.processingRate;
    // At a processing rate of 16000, a drift of 0.0001 makes the meeting's output rate about
    // 16001.6.
    const double drift = report.alignment.drift;
    WebRtcEchoCanceller canceller(options.processingRate,
                                  static_cast<int>(std::lround(options.leadSeconds * 1000)));
    const size_t frame = static_cast<size_t>(canceller.frameSize());

    AudioResampler micIn(micRate, rate, AudioResampler::Quality::medium);
    // One second of the meeting audio's clock holds 1 / (1 - drift) seconds of the microphone's.
    AudioResampler refIn(meeting.sampleRate(), rate / (1.0 - drift), AudioResampler::Quality::medium);
    AudioResampler out(rate, micRate, AudioResampler::Quality::medium);

    std::vector<float> micBuffer, refBuffer, outBuffer, resampled, block;
    size_t micUsed = 0, refUsed = 0;
    // A delay of 0.25 s with a lead of 0.03 s gives 0.22, so at 16000 Hz the reference starts with
    // 3520 zeros. A delay of -1 s gives -1.03, and the first 1.03 s of the meeting are skipped
    // instead. The canceller is told the same lead, so the two must agree.
    const double offset = report.alignment.delaySeconds - options.leadSeconds;
    microphone.seek(0);
    meeting.seek(0);
    if (offset > 0)
        refBuffer.assign(static_cast<size_t>(std::lround(offset * rate)), 0.0f);
    else
        meeting.seek(std::llround(-offset * meeting.sampleRate()));

    const std::int64_t totalFrames = microphone.frames();
    std::int64_t written = 0;
    std::vector<std::int16_t> pcm;
    std::vector<float> processed(frame);
    bool micDone = false;
    bool refDone = false;

    // Writes what is ready, but never beyond totalFrames: the zeros that complete the last frame
    // also come back out of the resampler and are dropped here. The final call fills a shortfall
    // with silence.
    auto drain = [&](bool final) {
        while (written < totalFrames && !outBuffer.empty()) {
            const size_t n = static_cast<size_t>(
                std::min<std::int64_t>(static_cast<std::int64_t>(outBuffer.size()), totalFrames - written));
            writeSamples(writer, outBuffer.data(), n, pcm);
            written += static_cast<std::int64_t>(n);
            outBuffer.clear();
        }
        outBuffer.clear();
        if (final && written < totalFrames) {
            std::vector<float> silence(static_cast<size_t>(totalFrames - written), 0.0f);
            writeSamples(writer, silence.data(), silence.size(), pcm);
            written = totalFrames;
        }
    };

    while (!micDone || micBuffer.size() - micUsed >= frame) {
        checkCancel(cancel);
        if (!micDone) {
            block.resize(static_cast<size_t>(micRate / 2));
            const std::int64_t got =
                microphone.readMono(block.data(), static_cast<std::int64_t>(block.size()));
            if (got > 0)
                micIn.process(block.data(), static_cast<size_t>(got), micBuffer);
            else {
                micIn.flush(micBuffer);
                micDone = true;
                // The last partial frame still counts.
                const size_t rest = (micBuffer.size() - micUsed) % frame;
                // With 70 samples left over and frames of 160, 90 zeros are added.
                if (rest)
                    micBuffer.resize(micBuffer.size() + frame - rest, 0.0f);
            }
        }
        const size_t micAvailable = micBuffer.size() - micUsed;
        // Reads on until the reference covers the microphone samples at hand; refDone keeps its
        // resampler from being flushed twice.
        while (!refDone && refBuffer.size() - refUsed < micAvailable) {
            block.resize(static_cast<size_t>(meeting.sampleRate() / 2));
            const std::int64_t got = meeting.readMono(block.data(), static_cast<std::int64_t>(block.size()));
            if (got > 0)
                refIn.process(block.data(), static_cast<size_t>(got), refBuffer);
            else {
                refIn.flush(refBuffer);
                refDone = true;
            }
        }
        // A meeting that ends first continues as zeros, since the canceller reads a full reference
        // frame for each microphone frame.
        if (refBuffer.size() - refUsed < micAvailable)
            refBuffer.resize(refUsed + micAvailable, 0.0f);

        while (micBuffer.size() - micUsed >= frame) {
            canceller.process(micBuffer.data() + micUsed, refBuffer.data() + refUsed, processed.data());
            micUsed += frame;
            refUsed += frame;
            out.process(processed.data(), frame, outBuffer);
        }
        drain(false);
        // Keep the buffers short: drop what has been consumed.
        micBuffer.erase(micBuffer.begin(), micBuffer.begin() + static_cast<long>(micUsed));
        micUsed = 0;
        refBuffer.erase(refBuffer.begin(), refBuffer.begin() + static_cast<long>(refUsed));
        refUsed = 0;
    }
    // The resampler's tail has to come out before the final drain, which would otherwise write
    // silence in its place.
    out.flush(outBuffer);
    drain(true);
    writer.finish();
    return report;
}

} // namespace vorlen
