#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

namespace vorlen::test {

// The fields of a canonical 44-byte WAV header as they lie on disk.
struct WavHeader
{
    QByteArray riff, wave, fmt, data;
    std::uint32_t riffSize = 0, fmtSize = 0, sampleRate = 0, byteRate = 0, dataLength = 0;
    std::uint16_t audioFormat = 0, channels = 0, blockAlign = 0, bitsPerSample = 0;
};

WavHeader readWavHeader(const QString& path);
// Expects the fields of a 16-bit PCM header with these channels and rate, and a RIFF size that
// matches its data length.
void expectPcmHeader(const WavHeader& header, std::uint16_t channels, std::uint32_t sampleRate);
// Highest absolute 16-bit sample of the data after the 44-byte header.
int peakSample(const QString& path);
// Runs a program and returns its exit code (-1 when it could not run); output goes to `output`.
int runProgram(const QString& program, const QStringList& arguments, QString* output = nullptr);
// What sox makes of the file: its duration in seconds, or a negative value when sox cannot read it.
double soxDurationSeconds(const QString& path);
// Which of `frequencies` each `windowMs` window of a 16-bit WAV file's first channel holds: the
// index of the one whose amplitude is above a tenth of full scale and four times any other's, or
// -1 for a window without a clear tone (silence, a switch, noise).
std::vector<int> dominantTones(const QString& path, const std::vector<double>& frequencies, int windowMs);

} // namespace vorlen::test
