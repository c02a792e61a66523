#pragma once

#include "vorlen_media/audio_encoder.h"

#include <QString>
#include <atomic>
#include <functional>

namespace vorlen {

// Encodes a recorded WAV into a compressed copy beside the master, which it only reads.
class RecordingCompressor
{
public:
    // Fraction done, in [0, 1]; called on the encoding thread, a few hundred times at most.
    using Progress = std::function<void(double)>;

    // Writes the copy as a new private file at `outputPath`, or at the next free per-take name
    // after it, and returns where it lies. Throws
    // std::runtime_error or std::system_error (a full disk, a failing encoder, a damaged WAV, or
    // `cancelled` set) after removing what it wrote.
    static QString compress(const QString& wavPath, const QString& outputPath, AudioEncoder& encoder,
                            const std::atomic<bool>& cancelled, const Progress& progress = {});
};

} // namespace vorlen
