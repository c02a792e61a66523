/*
 * Turns a WAV file into a compressed one through the encoder passed in. Blocks are read as mono,
 * resampled if the encoder takes another rate, encoded and written at once. At the end the order
 * is fixed: the resampler's tail, the encoder's last bytes, then the leading bytes over the start
 * of the file. An output file not yet marked as kept is deleted when its owner goes out of scope,
 * which covers cancelling and errors thrown on the way.
 */
#include "vorlen_media/recording_compressor.h"

#include "vorlen_media/audio_resampler.h"
#include "vorlen_media/private_recording_files.h"
#include "vorlen_media/wav_file_reader.h"

#include <QFile>
#include <cerrno>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <unistd.h>

namespace vorlen {

namespace {

constexpr std::size_t kBlockFrames = 1 << 16;

// Loops because one write may take only part of the bytes. With `at` the data goes to that offset
// and the file position stays where it is.
void writeAll(int fd, const std::vector<unsigned char>& bytes, std::optional<off_t> at = std::nullopt)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n =
            at ? ::pwrite(fd, bytes.data() + done, bytes.size() - done, *at + static_cast<off_t>(done))
               : ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        // A write that returns 0 sets no errno, so it is reported as a full disk.
        if (n <= 0)
            throw std::system_error(n < 0 ? errno : ENOSPC, std::generic_category(),
                                    "The compressed copy could not be written");
        done += static_cast<std::size_t>(n);
    }
}

struct OutputFile
{
    explicit OutputFile(const QString& wanted)
    {
        // The created path can differ from the wanted one when that name is taken, so removal and
        // the result use the created one.
        const CreatedFile created = createPrivateTakeFile(wanted);
        fd = created.fd;
        path = created.path;
    }
    ~OutputFile()
    {
        if (fd >= 0)
            ::close(fd);
        if (!kept)
            QFile::remove(path);
    }
    QString path;
    int fd = -1;
    bool kept = false;
};

} // namespace

QString RecordingCompressor::compress(const QString& wavPath, const QString& outputPath,
                                      AudioEncoder& encoder, const std::atomic<bool>& cancelled,
                                      const Progress& progress)
{
    // The reader comes first, so a bad WAV throws before an output file exists.
    WavFileReader reader(QFile::encodeName(wavPath).toStdString());
    OutputFile output(outputPath);
    std::optional<AudioResampler> resampler;
    if (reader.sampleRate() != encoder.inputRate())
        resampler.emplace(reader.sampleRate(), encoder.inputRate());

    std::vector<float> block, resampled;
    std::vector<unsigned char> bytes;
    std::int64_t framesDone = 0;
    int lastPermille = -1;
    const auto encodeSamples = [&](const std::vector<float>& samples) {
        bytes.clear();
        encoder.encode(samples.data(), samples.size(), bytes);
        writeAll(output.fd, bytes);
    };
    for (;;) {
        if (cancelled.load(std::memory_order_relaxed))
            throw std::runtime_error("The compression was stopped");
        block.resize(kBlockFrames);
        const auto got = static_cast<std::size_t>(reader.readMono(block.data(), kBlockFrames));
        if (got == 0)
            break;
        block.resize(got);
        framesDone += static_cast<std::int64_t>(got);
        if (resampler) {
            resampled.clear();
            resampler->process(block.data(), block.size(), resampled);
            encodeSamples(resampled);
        } else {
            encodeSamples(block);
        }
        const int permille =
            reader.frames() > 0 ? static_cast<int>(framesDone * 1000 / reader.frames()) : 1000;
        // Reports only when another step of 5 permille is reached: 12 and 14 are both in step 2,
        // 15 starts step 3.
        if (progress && permille / 5 != lastPermille / 5) {
            lastPermille = permille;
            progress(permille / 1000.0);
        }
    }
    if (resampler) {
        resampled.clear();
        resampler->flush(resampled);
        encodeSamples(resampled);
    }
    bytes.clear();
    encoder.finish(bytes);
    writeAll(output.fd, bytes);
    const std::vector<unsigned char> leading = encoder.leadingBytes();
    if (!leading.empty())
        writeAll(output.fd, leading, 0);
    // An error that shows up only at this point must still find `kept` false, so that the file is
    // removed.
    if (::fsync(output.fd) != 0)
        throw std::system_error(errno, std::generic_category(), "The compressed copy could not be written");
    output.kept = true;
    if (progress)
        progress(1.0);
    return output.path;
}

} // namespace vorlen
