/*
 * Reads WAV files back for the recording tests, without using the code that wrote them. The header
 * is decoded field by field from its first 44 bytes, and the sample readers rely on the same
 * layout, with 16-bit samples starting at byte 44. Unreadable input is reported by a value a test
 * can spot, such as -1 or an empty list, and not by an exception. Duration comes from the external
 * soxi program as a second opinion.
 */
#include "wav_test_support.h"

#include "child_program.h"

#include <QFile>
#include <QtEndian>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>

namespace vorlen::test {

// Checks how the fields depend on each other as well as their values: 48000 Hz stereo, for
// example, needs 4 bytes a frame and 192000 bytes a second.
void expectPcmHeader(const WavHeader& h, std::uint16_t channels, std::uint32_t sampleRate)
{
    EXPECT_EQ(h.riff, "RIFF");
    EXPECT_EQ(h.riffSize, h.dataLength + 36);
    EXPECT_EQ(h.wave, "WAVE");
    EXPECT_EQ(h.fmt, "fmt ");
    EXPECT_EQ(h.fmtSize, 16u);
    EXPECT_EQ(h.audioFormat, 1);
    EXPECT_EQ(h.channels, channels);
    EXPECT_EQ(h.sampleRate, sampleRate);
    EXPECT_EQ(h.byteRate, sampleRate * channels * 2u);
    EXPECT_EQ(h.blockAlign, channels * 2);
    EXPECT_EQ(h.bitsPerSample, 16);
    EXPECT_EQ(h.data, "data");
}

// Returns a default header if the file cannot be opened or is shorter than 44 bytes. The offsets
// hold only when the data chunk directly follows a 16-byte fmt chunk.
WavHeader readWavHeader(const QString& path)
{
    QFile file(path);
    WavHeader header;
    if (!file.open(QIODevice::ReadOnly))
        return header;
    const QByteArray b = file.read(44);
    if (b.size() < 44)
        return header;
    const char* p = b.constData();
    header.riff = b.mid(0, 4);
    header.riffSize = qFromLittleEndian<std::uint32_t>(p + 4);
    header.wave = b.mid(8, 4);
    header.fmt = b.mid(12, 4);
    header.fmtSize = qFromLittleEndian<std::uint32_t>(p + 16);
    header.audioFormat = qFromLittleEndian<std::uint16_t>(p + 20);
    header.channels = qFromLittleEndian<std::uint16_t>(p + 22);
    header.sampleRate = qFromLittleEndian<std::uint32_t>(p + 24);
    header.byteRate = qFromLittleEndian<std::uint32_t>(p + 28);
    header.blockAlign = qFromLittleEndian<std::uint16_t>(p + 32);
    header.bitsPerSample = qFromLittleEndian<std::uint16_t>(p + 34);
    header.data = b.mid(36, 4);
    header.dataLength = qFromLittleEndian<std::uint32_t>(p + 40);
    return header;
}

// Gives 0 for silence or a file without samples, and -1 if the file cannot be opened.
int peakSample(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    file.seek(44);
    int peak = 0;
    while (!file.atEnd()) {
        // The block size is even, so a full block never splits a sample; the loop condition skips
        // an odd last byte.
        const QByteArray block = file.read(1 << 16);
        for (qsizetype i = 0; i + 1 < block.size(); i += 2) {
            qint16 sample;
            std::memcpy(&sample, block.constData() + i, 2);
            // Widening to int first lets -32768 become 32768, which does not fit in 16 bits.
            peak = std::max(peak, std::abs(int(sample)));
        }
    }
    return peak;
}

int runProgram(const QString& program, const QStringList& arguments, QString* output)
{
    return ChildProgram(program, arguments, /*captureOutput=*/true).finish(output);
}

// Returns -1 if soxi fails or prints something that is not a number, so a comparison with a real
// duration fails.
double soxDurationSeconds(const QString& path)
{
    QString output;
    if (runProgram(QStringLiteral("soxi"), {QStringLiteral("-D"), path}, &output) != 0)
        return -1;
    bool ok = false;
    const double seconds = output.trimmed().toDouble(&ok);
    return ok ? seconds : -1;
}

// Returns one entry per full window: the index of the frequency that stands out, or -1 if none
// does.
std::vector<int> dominantTones(const QString& path, const std::vector<double>& frequencies, int windowMs)
{
    const WavHeader header = readWavHeader(path);
    QFile file(path);
    if (header.channels == 0 || header.sampleRate == 0 || !file.open(QIODevice::ReadOnly) || !file.seek(44))
        return {};
    const QByteArray data = file.read(header.dataLength);
    const qsizetype frameBytes = 2 * header.channels;
    const qsizetype frames = data.size() / frameBytes;
    const qsizetype window = qsizetype(header.sampleRate) * windowMs / 1000;
    std::vector<int> tones;
    // A window of zero frames would never advance, hence the check. Frames after the last full
    // window are ignored.
    for (qsizetype start = 0; window > 0 && start + window <= frames; start += window) {
        std::vector<double> amplitudes;
        for (const double frequency : frequencies) {
            // Goertzel: the amplitude of one frequency over the window.
            const double coefficient = 2.0 * std::cos(2.0 * M_PI * frequency / header.sampleRate);
            double previous = 0, beforePrevious = 0;
            for (qsizetype i = 0; i < window; ++i) {
                qint16 sample;
                // Only the first channel of each frame is read.
                std::memcpy(&sample, data.constData() + (start + i) * frameBytes, 2);
                const double current = sample / 32768.0 + coefficient * previous - beforePrevious;
                beforePrevious = previous;
                previous = current;
            }
            const double power = previous * previous + beforePrevious * beforePrevious -
                                 coefficient * previous * beforePrevious;
            // A sine of amplitude A over N frames yields a magnitude near A * N / 2, so doubling
            // and dividing by N restores A. Rounding can push the power slightly below zero, which
            // the square root must not see.
            amplitudes.push_back(2.0 * std::sqrt(std::max(0.0, power)) / double(window));
        }
        int found = -1;
        for (std::size_t i = 0; i < amplitudes.size(); ++i) {
            // A tone counts if it exceeds a tenth of full scale and four times every other
            // candidate, so at most one can qualify. With 0.5 and 0.2 neither does, and the window
            // gives -1.
            bool clear = amplitudes[i] > 0.1;
            for (std::size_t j = 0; j < amplitudes.size(); ++j)
                clear = clear && (i == j || amplitudes[i] > 4 * amplitudes[j]);
            if (clear)
                found = int(i);
        }
        tones.push_back(found);
    }
    return tones;
}

} // namespace vorlen::test
