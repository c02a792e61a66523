#pragma once

#include "vorlen_media/audio_encoder.h"

#include <functional>

namespace vorlen {

// How an audio track is prepared for its upload. Disabled: the file goes as it lies on disk.
struct UploadCompression
{
    bool enabled = false;
    // The encoder backend; the MP3 encoder when empty.
    AudioEncoderFactory encoder;
    // Fraction done in [0, 1], on the caller's thread.
    std::function<void(double)> progress;
    // Asked once the copy is made; false when nobody waits for it any more (the screen that
    // asked went away meanwhile), and the copy is dropped at once instead of lying until retention.
    std::function<bool()> wanted;
};

} // namespace vorlen
