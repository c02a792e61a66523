/*
 * Reads test recordings back in two independent ways: by picking bytes at the fixed offsets of a
 * 44-byte header, and by running sox tools as child processes. Problems with a file come back as
 * default fields or -1 instead of exceptions, so the caller's own expectations are what fail.
 */
#include "wav_test_support.h"

#include "child_program.h"

#include <QFile>
#include <QtEndian>
#include <cstring>
#include <gtest/gtest.h>

namespace vorlen::test {

// The RIFF size leaves out its own 8 leading bytes, hence 44 - 8 = 36 on top of the data. For
// 44100 Hz mono the byte rate must be 88200 and the block 2 bytes.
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

// A file that cannot be opened or is shorter than 44 bytes yields empty tags and zeros. A data
// length of 0 therefore proves an empty recording only together with the "RIFF" tag.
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

int peakSample(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    file.seek(44);
    int peak = 0;
    while (!file.atEnd()) {
        // An even block size keeps 2-byte samples from being split between full reads.
        const QByteArray block = file.read(1 << 16);
        for (qsizetype i = 0; i + 1 < block.size(); i += 2) {
            qint16 sample;
            std::memcpy(&sample, block.constData() + i, 2);
            // Widened to int first, because the magnitude of -32768 does not fit a qint16.
            peak = std::max(peak, std::abs(int(sample)));
        }
    }
    return peak;
}

int runProgram(const QString& program, const QStringList& arguments, QString* output)
{
    return ChildProgram(program, arguments, /*captureOutput=*/true).finish(output);
}

// soxi -D prints just the duration; a non-zero exit code or text that is not a number gives -1.
double soxDurationSeconds(const QString& path)
{
    QString output;
    if (runProgram(QStringLiteral("soxi"), {QStringLiteral("-D"), path}, &output) != 0)
        return -1;
    bool ok = false;
    const double seconds = output.trimmed().toDouble(&ok);
    return ok ? seconds : -1;
}

} // namespace vorlen::test
