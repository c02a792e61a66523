#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vorlen::server {

struct RecognisedWord
{
    std::string word;
    std::int64_t startMs = 0;
    std::int64_t endMs = 0;
    double confidence = 0;
};

// Speech recognition with pocketsphinx's US-English model, through its pocketsphinx_continuous
// program (run directly, no shell). Only available when the Debian packages are installed.
class Recogniser
{
public:
    // The program to run (empty: the installed one) and the least time a run is given; a run gets
    // that plus three times the length of its audio. Set once, before processing starts.
    static void configure(const std::string& program, std::chrono::milliseconds timeFloor);
    static bool available();
    // Words with their times in a 16 kHz mono WAV file; none when the program failed, ran over its
    // time (then `timedOut` is set) or was cancelled.
    static std::optional<std::vector<RecognisedWord>> recognise(const std::string& speechWavPath,
                                                                const std::atomic<bool>* cancel = nullptr,
                                                                bool* timedOut = nullptr);
    // Parses the program's "-time yes" output.
    static std::vector<RecognisedWord> parseTimedOutput(const std::string& output);
};

} // namespace vorlen::server
