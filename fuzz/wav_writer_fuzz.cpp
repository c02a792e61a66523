// The WAV writer against the server's reader: fuzz-chosen frames, silences, header refreshes and
// RF64 thresholds, with snapshots of the file as a crash would leave it (whatever is on disk at
// that moment, also cut off at an arbitrary byte). Every snapshot taken after a header refresh
// reads back with the writer's format and whole frames that match what was written up to that
// refresh; a cut-off snapshot reads as a consistent prefix or fails with WavError; the finished
// file holds exactly what was written.
#include "fuzz_files.h"
#include "fuzz_input.h"
#include "server/processing/wav_reader.h"
#include "vorlen_media/wav_file_writer.h"

#include <QString>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

using vorlen::fuzz::require;
using vorlen::server::WavError;
using vorlen::server::WavReader;

namespace {

constexpr int kRf64HeaderSize = 80;

std::string fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The samples as the reader returns them for 16-bit PCM, mixed down to mono.
std::vector<float> mono(const std::string& pcm, int channels)
{
    std::vector<float> out;
    const std::size_t frame = static_cast<std::size_t>(channels) * 2;
    for (std::size_t at = 0; at + frame <= pcm.size(); at += frame) {
        float sum = 0;
        for (int c = 0; c < channels; ++c) {
            std::int16_t sample;
            std::memcpy(&sample, pcm.data() + at + 2 * static_cast<std::size_t>(c), 2);
            sum += static_cast<float>(sample) / 32768.0f;
        }
        out.push_back(sum / static_cast<float>(channels));
    }
    return out;
}

std::vector<float> readAll(WavReader& reader)
{
    std::vector<float> out;
    while (reader.readMono(out, 1000) > 0) {
    }
    return out;
}

struct Expected
{
    std::uint32_t rate;
    int channels;
};

void checkFormat(const WavReader& reader, const Expected& expected, bool wholeFrames = true)
{
    const auto& format = reader.format();
    require(format.encoding == 1 && format.bitsPerSample == 16, "not 16-bit PCM");
    require(format.sampleRate == expected.rate, "the sample rate changed");
    require(format.channels == expected.channels, "the channel count changed");
    require(!wholeFrames || format.dataSize % format.blockAlign == 0, "the header counts a partial frame");
}

// `pcm` holds what the data region must read as: the writer's bytes, less those that the RF64
// header took the place of.
void checkComplete(const std::string& path, const Expected& expected, const std::string& pcm)
{
    WavReader reader(path);
    checkFormat(reader, expected);
    require(reader.frameCount() == pcm.size() / (2 * static_cast<std::size_t>(expected.channels)),
            "the header's frame count differs from what was written");
    require(readAll(reader) == mono(pcm, expected.channels), "the samples read back differ");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    vorlen::fuzz::FuzzInput input(data, size);
    const std::string path = vorlen::fuzz::scratchFolder() + "/written.wav";
    const std::string snapshot = vorlen::fuzz::scratchFolder() + "/snapshot.wav";
    std::error_code ignored;
    std::filesystem::remove(path, ignored);

    // Channel counts whose frame size divides the 36 bytes that an RF64 header takes from the data.
    static constexpr int kChannels[] = {1, 2, 3, 6};
    const Expected expected{static_cast<std::uint32_t>(input.inRange(1000, 192000)),
                            kChannels[input.inRange(0, 3)]};
    const std::int64_t frame = 2 * expected.channels;
    // Either every write refreshes the header, or only the explicit refreshes (and the switch to
    // RF64) do. Thresholds below the 36 bytes that the RF64 header takes are no use the writer allows.
    const auto interval = input.flag() ? std::chrono::milliseconds(0) : std::chrono::milliseconds(3600000);
    const std::int64_t rf64Threshold = input.flag() ? static_cast<std::int64_t>(input.inRange(36, 4096))
                                                    : vorlen::WavFileWriter::kMaxRiffData;

    vorlen::WavFileWriter writer(expected.rate, static_cast<std::uint16_t>(expected.channels), interval,
                                 rf64Threshold);
    writer.open(QString::fromStdString(path));
    std::string written;   // every data byte handed to the writer, silences as zeros
    std::string atRefresh; // the same, as of the last header refresh
    const auto afterAppend = [&](bool wasRf64) {
        if (interval.count() == 0 || writer.isRf64() != wasRf64)
            atRefresh = written;
    };
    // What the data region reads as: the RF64 header takes the place of the first data bytes.
    const auto dataOf = [&](const std::string& bytes) {
        const std::size_t skipped =
            writer.isRf64() ? kRf64HeaderSize - vorlen::WavFileWriter::kHeaderSize : 0;
        return mono(bytes.size() >= skipped ? bytes.substr(skipped) : std::string(), expected.channels);
    };

    for (int step = 0; step < 64 && input.remaining() > 0; ++step) {
        switch (input.take<std::uint8_t>() % 5) {
        case 0:
        case 1: {
            const std::string frames = input.bytes(static_cast<std::size_t>(frame * input.inRange(0, 200)));
            const std::string whole =
                frames.substr(0, frames.size() - frames.size() % static_cast<std::size_t>(frame));
            const bool wasRf64 = writer.isRf64();
            writer.write(whole.data(), static_cast<std::int64_t>(whole.size()));
            written += whole;
            afterAppend(wasRf64);
            break;
        }
        case 2: {
            const std::int64_t silence = frame * static_cast<std::int64_t>(input.inRange(0, 500));
            const bool wasRf64 = writer.isRf64();
            writer.appendSilence(silence);
            written.append(static_cast<std::size_t>(silence), '\0');
            afterAppend(wasRf64);
            break;
        }
        case 3:
            writer.refreshHeader();
            atRefresh = written;
            break;
        default: {
            // The file as a crash now would leave it, and the same with a lost tail.
            const std::string bytes = fileBytes(path);
            const auto all = dataOf(written);
            const auto described = dataOf(atRefresh);
            writeFile(snapshot, bytes);
            {
                WavReader reader(snapshot); // a WavError here escapes: a crash snapshot must read
                checkFormat(reader, expected);
                const auto samples = readAll(reader);
                require(samples.size() >= described.size() && samples.size() <= all.size(),
                        "a crash snapshot reads a different number of frames");
                require(std::equal(samples.begin(), samples.end(), all.begin()),
                        "a crash snapshot reads samples that were never written");
            }
            writeFile(snapshot, bytes.substr(0, input.inRange(0, static_cast<std::uint32_t>(bytes.size()))));
            try {
                WavReader reader(snapshot);
                checkFormat(reader, expected, false);
                const auto samples = readAll(reader);
                require(samples.size() <= all.size() &&
                            std::equal(samples.begin(), samples.end(), all.begin()),
                        "a cut-off snapshot reads samples that were never written");
            } catch (const WavError&) {
            }
            break;
        }
        }
    }
    const bool rf64 = writer.isRf64();
    writer.finish();
    const std::size_t skipped = rf64 ? kRf64HeaderSize - vorlen::WavFileWriter::kHeaderSize : 0;
    checkComplete(path, expected, written.substr(skipped));
    return 0;
}
