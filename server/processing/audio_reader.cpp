/*
 * Picks the decoder for a recording from its content, not its file name.
 */
#include "server/processing/audio_reader.h"

#include "server/processing/mp3_reader.h"
#include "server/processing/wav_reader.h"

#include <cstring>
#include <fstream>

namespace vorlen::server {

std::unique_ptr<AudioReader> AudioReader::open(const std::string& path)
{
    // Zeroed first, so a missing or very short file matches neither tag and ends up with the WAV
    // reader at the bottom.
    char magic[4] = {};
    std::ifstream(path, std::ios::binary).read(magic, sizeof magic);
    if (std::memcmp(magic, "RIFF", 4) == 0 || std::memcmp(magic, "RF64", 4) == 0)
        return std::make_unique<WavReader>(path);
    if (Mp3Reader::looksLikeMp3(path))
        return std::make_unique<Mp3Reader>(path);
    // Neither: the WAV reader says what is wrong with it.
    return std::make_unique<WavReader>(path);
}

} // namespace vorlen::server
