/*
 * Compares an upload's declared media type with the bytes on disk and returns a message for the
 * client when they disagree. A declared WAV file is judged by its opening four bytes alone, while
 * a declared MP3 file gets a first look and then a trial decode. Types outside the two lists pass
 * unchecked.
 */
#include "server/media/media_content.h"

#include "server/processing/mp3_reader.h"
#include "server/processing/wav_reader.h"

#include <cstring>
#include <fstream>

namespace vorlen::server {

namespace {

bool isWavType(const std::string& type)
{
    return type == "audio/wav" || type == "audio/x-wav" || type == "audio/wave" || type == "audio/vnd.wave";
}

bool isMp3Type(const std::string& type)
{
    return type == "audio/mpeg" || type == "audio/mp3" || type == "audio/mpeg3";
}

bool startsAsWav(const std::string& path)
{
    // The zeroed buffer settles files that cannot be opened or hold under four bytes: what was not
    // read stays zero and matches neither magic.
    char magic[4] = {};
    std::ifstream(path, std::ios::binary).read(magic, sizeof magic);
    return std::memcmp(magic, "RIFF", 4) == 0 || std::memcmp(magic, "RF64", 4) == 0;
}

} // namespace

std::optional<std::string> contentMismatch(const std::string& path, const std::string& type)
{
    if (isWavType(type)) {
        if (!startsAsWav(path))
            return "The file is labelled " + type + " but is not a WAV recording";
        return std::nullopt;
    }
    if (!isMp3Type(type))
        return std::nullopt;
    if (startsAsWav(path))
        return "The file is labelled " + type + " but is a WAV recording; send it as audio/wav";
    if (!Mp3Reader::looksLikeMp3(path))
        return "The file is labelled " + type + " but is not MP3 audio";
    try {
        Mp3Reader reader(path);
        std::vector<float> samples;
        if (reader.readMono(samples, 4096) == 0)
            return "The file is labelled " + type + " but holds no MP3 audio";
    } catch (const WavError&) {
        return "The file is labelled " + type + " but its MP3 audio cannot be decoded";
    }
    return std::nullopt;
}

} // namespace vorlen::server
