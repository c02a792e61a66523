/*
 * Runs pocketsphinx_continuous on a speech WAV file and turns its timed text output into words
 * with millisecond times. available tells whether the program and its model are installed,
 * recognise runs the program and parseTimedOutput reads what it printed.
 */
#include "server/processing/recogniser.h"

#include "server/processing/subprocess.h"

#include <cmath>
#include <filesystem>
#include <sstream>

namespace vorlen::server {

namespace {

const char* kModelDir = "/usr/share/pocketsphinx/model/en-us";

// Matches markers that are not spoken words, such as "<s>", "[NOISE]" or "++COUGH++". rfind with
// position 0 tests the prefix alone.
bool isFiller(const std::string& word)
{
    return word.empty() || word.front() == '<' || word.front() == '[' || word.rfind("++", 0) == 0;
}

} // namespace

bool Recogniser::available()
{
    return findProgram("pocketsphinx_continuous").has_value() &&
           std::filesystem::exists(std::string(kModelDir) + "/en-us");
}

std::optional<std::vector<RecognisedWord>> Recogniser::recognise(const std::string& speechWavPath,
                                                                 const std::atomic<bool>* cancel)
{
    const auto program = findProgram("pocketsphinx_continuous");
    if (!program)
        return std::nullopt;
    const std::string model = kModelDir;
    auto result =
        runProgram({*program, "-infile", speechWavPath, "-time", "yes", "-logfn", "/dev/null", "-hmm",
                    model + "/en-us", "-lm", model + "/en-us.lm.bin", "-dict", model + "/cmudict-en-us.dict"},
                   {}, cancel);
    // No value means that the run failed; an empty list means that it succeeded without finding a
    // word.
    if (!result || result->exitCode != 0)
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
        // A word line has exactly four fields: "hello 0.50 0.93 0.99" gives 500 to 930 ms. "hello
        // world" fails at the first number, and a fifth field also rules a line out.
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
