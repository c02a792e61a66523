/*
 * Turns a speech WAV into timed words by running the PocketSphinx command-line program and parsing
 * its output. recognise derives a time limit from the file size, starts the program and passes its
 * text to parseTimedOutput. Program path and minimum time are process-wide settings without a
 * lock, so configure must be called before another thread recognises.
 */
#include "server/processing/recogniser.h"

#include "server/processing/subprocess.h"

#include <cmath>
#include <filesystem>
#include <sstream>
#include <unistd.h>

namespace vorlen::server {

namespace {

const char* kModelDir = "/usr/share/pocketsphinx/model/en-us";

struct Settings
{
    std::string program;
    std::chrono::milliseconds timeFloor{std::chrono::seconds(60)};
};

Settings& settings()
{
    static Settings s;
    return s;
}

// A configured path wins; otherwise the program is searched for again on each call.
std::optional<std::string> program()
{
    if (!settings().program.empty())
        return settings().program;
    return findProgram("pocketsphinx_continuous");
}

// Drops markers such as "<s>", "[NOISE]" and "++UM++", which are not spoken words.
bool isFiller(const std::string& word)
{
    return word.empty() || word.front() == '<' || word.front() == '[' || word.rfind("++", 0) == 0;
}

} // namespace

void Recogniser::configure(const std::string& path, std::chrono::milliseconds timeFloor)
{
    settings().program = path;
    settings().timeFloor = timeFloor;
}

// Both the program and its acoustic model must be present.
bool Recogniser::available()
{
    const auto path = program();
    return path && access(path->c_str(), X_OK) == 0 &&
           std::filesystem::exists(std::string(kModelDir) + "/en-us");
}

std::optional<std::vector<RecognisedWord>>
Recogniser::recognise(const std::string& speechWavPath, const std::atomic<bool>* cancel, bool* timedOut)
{
    const auto path = program();
    if (!path)
        return std::nullopt;
    const std::string model = kModelDir;
    // 16 kHz mono 16-bit: 32,000 bytes a second of audio.
    std::error_code ignored;
    const auto bytes = std::filesystem::file_size(speechWavPath, ignored);
    SubprocessLimits limits;
    // 32 bytes are one millisecond, so 3 * bytes / 32 allows three times the audio's length. Ten
    // minutes are 19,200,000 bytes and give 30 minutes, plus the floor of 60 seconds by default.
    // If the size cannot be read, the floor alone applies.
    limits.timeLimit =
        settings().timeFloor +
        std::chrono::milliseconds(bytes == static_cast<std::uintmax_t>(-1) ? 0 : 3 * bytes / 32);
    limits.maxOutput = 64 * 1024 * 1024;
    auto result =
        runProgram({*path, "-infile", speechWavPath, "-time", "yes", "-logfn", "/dev/null", "-hmm",
                    model + "/en-us", "-lm", model + "/en-us.lm.bin", "-dict", model + "/cmudict-en-us.dict"},
                   {}, cancel, limits);
    // Set before the failure return, so the caller can tell a timeout from other failures.
    if (timedOut)
        *timedOut = result && result->ending == SubprocessResult::Ending::TimedOut;
    if (!result || !result->succeeded())
        return std::nullopt;
    return parseTimedOutput(result->out);
}

std::vector<RecognisedWord> Recogniser::parseTimedOutput(const std::string& output)
{
    std::vector<RecognisedWord> words;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string word, extra;
        double start = 0, end = 0, confidence = 0;
        // A word line has exactly four fields: "hello 0.51 0.93 0.98" becomes 510 to 930 ms with
        // confidence 0.98. In "hello world" the second field is no number, so the line is skipped.
        if (!(fields >> word >> start >> end >> confidence) || (fields >> extra))
            continue; // an utterance's plain text line
        if (isFiller(word))
            continue;
        if (const auto paren = word.find('('); paren != std::string::npos && paren > 0)
            word.resize(paren); // alternative pronunciations: "to(2)"
        words.push_back({word, std::llround(start * 1000), std::llround(end * 1000), confidence});
    }
    return words;
}

} // namespace vorlen::server
