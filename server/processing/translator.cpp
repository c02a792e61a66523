#include "server/processing/translator.h"

#include "server/http/api_error.h"
#include "server/processing/subprocess.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>

namespace vorlen::server {

namespace {

// The language pairs this server can translate directly, as apertium modes of the Debian
// packages that scripts/packages.txt installs. Pairs missing here go through English or Spanish.
struct Pair
{
    const char* from;
    const char* to;
    const char* mode;
};

// Rows are one-way, so each direction needs its own. Several languages may share a mode, as sr, hr
// and bs do towards English.
constexpr Pair kPairs[] = {
    {"en", "es", "eng-spa"},    {"es", "en", "spa-eng"},    {"en", "ca", "eng-cat"},
    {"ca", "en", "cat-eng"},    {"en", "gl", "en-gl"},      {"gl", "en", "gl-en"},
    {"en", "sr", "eng-hbs_SR"}, {"en", "hr", "eng-hbs_HR"}, {"en", "bs", "eng-hbs_BS"},
    {"sr", "en", "hbs-eng"},    {"hr", "en", "hbs-eng"},    {"bs", "en", "hbs-eng"},
    {"eu", "en", "eu-en"},      {"eu", "es", "eu-es"},      {"is", "en", "isl-eng"},
    {"is", "sv", "isl-swe"},    {"sv", "is", "swe-isl"},    {"mk", "en", "mkd-eng"},
    {"mk", "bg", "mkd-bul"},    {"bg", "mk", "bul-mkd"},    {"es", "ca", "spa-cat"},
    {"ca", "es", "cat-spa"},    {"fr", "es", "fr-es"},      {"es", "fr", "es-fr"},
    {"fr", "ca", "fra-cat"},    {"ca", "fr", "cat-fra"},    {"es", "it", "spa-ita"},
    {"it", "es", "ita-spa"},    {"ca", "it", "cat-ita"},    {"it", "ca", "ita-cat"},
    {"es", "pt", "es-pt"},      {"pt", "es", "pt-es"},      {"pt", "ca", "por-cat"},
    {"ca", "pt", "cat-por"},    {"ro", "es", "ro-es"},      {"es", "gl", "es-gl"},
    {"gl", "es", "gl-es"},      {"sv", "da", "swe-dan"},    {"da", "sv", "dan-swe"},
    {"sv", "no", "swe-nob"},    {"no", "sv", "nob-swe"},    {"da", "no", "dan-nob"},
    {"no", "da", "nob-dan"},    {"af", "nl", "afr-nld"},    {"nl", "af", "nld-afr"},
    {"ru", "uk", "rus-ukr"},    {"uk", "ru", "ukr-rus"},    {"ru", "be", "rus-bel"},
    {"id", "ms", "ind-zlm"},    {"ms", "id", "zlm-ind"},    {"ur", "hi", "urd-hin"},
    {"hi", "ur", "hin-urd"},
};

// The languages a missing pair may go through, in order of preference.
constexpr const char* kPivots[] = {"en", "es"};

struct Settings
{
    std::string program; // empty: the installed apertium
    std::chrono::milliseconds timeFloor{std::chrono::seconds(20)};
};

Settings& settings()
{
    static Settings s;
    return s;
}

std::optional<std::string> apertiumProgram()
{
    if (!settings().program.empty())
        return settings().program;
    return findProgram("apertium");
}

using Clock = std::chrono::steady_clock;

// What one run of `bytes` of text may take: the floor, and a second per 8 KiB on top.
std::chrono::milliseconds runBudget(size_t bytes)
{
    return settings().timeFloor + std::chrono::milliseconds(bytes / 8);
}

// Cuts at the first hyphen or underscore and lowercases: "pt-BR" gives "pt". Without a separator
// the whole string is kept.
std::string baseLanguage(std::string locale)
{
    locale = locale.substr(0, locale.find_first_of("-_"));
    std::transform(locale.begin(), locale.end(), locale.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    return locale;
}

const std::set<std::string>& installedModes()
{
    static std::once_flag once;
    static std::set<std::string> modes;
    std::call_once(once, [] {
        const auto program = apertiumProgram();
        if (!program)
            return;
        SubprocessLimits limits;
        limits.timeLimit = runBudget(0);
        limits.maxOutput = 1024 * 1024;
        const auto listed = runProgram({*program, "-l"}, {}, nullptr, limits);
        if (!listed || !listed->succeeded())
            return;
        std::istringstream in(listed->out);
        std::string mode;
        while (in >> mode)
            modes.insert(mode);
    });
    return modes;
}

// Returns an empty string both for a pair absent from the table and for one whose mode is not
// installed, so callers treat the two alike.
std::string directMode(const std::string& from, const std::string& to)
{
    for (const Pair& pair : kPairs) {
        if (from == pair.from && to == pair.to)
            return installedModes().count(pair.mode) ? std::string(pair.mode) : std::string();
    }
    return {};
}

// The modes to run one after the other; empty when the languages cannot be joined.
std::vector<std::string> modesFor(const std::string& fromLocale, const std::string& toLocale)
{
    const std::string from = baseLanguage(fromLocale);
    const std::string to = baseLanguage(toLocale);
    if (const std::string direct = directMode(from, to); !direct.empty())
        return {direct};
    // French to English has no row of its own: the "en" pivot fails because it needs that same
    // row, then "es" gives {"fr-es", "spa-eng"}. A pivot equal to either end also fails, since no
    // row maps a language to itself.
    for (const char* pivot : kPivots) {
        const std::string first = directMode(from, pivot);
        const std::string second = directMode(pivot, to);
        if (!first.empty() && !second.empty())
            return {first, second};
    }
    return {};
}

ApiError tooSlow()
{
    return ApiError(502, "TRANSLATION_FAILED", "The translator did not finish in time on this text");
}

// One run, bounded by its own budget and by what is left of the whole translation's.
std::string runApertium(const std::string& mode, const std::string& input, Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0)
        throw tooSlow();
    const auto program = apertiumProgram();
    SubprocessLimits limits;
    limits.timeLimit = std::min(runBudget(input.size()), left);
    // Translations are about as long as their source; far more is a runaway program.
    limits.maxOutput = 16 * input.size() + 1024 * 1024;
    auto result = program ? runProgram({*program, "-u", mode}, input, nullptr, limits) : std::nullopt;
    if (result && result->ending == SubprocessResult::Ending::TimedOut)
        throw tooSlow();
    if (!result || !result->succeeded())
        throw ApiError(502, "TRANSLATION_FAILED", "The translator failed on this text");
    return result->out;
}

std::string trimmed(const std::string& text)
{
    // Blank text must return early, as the length below is computed from a found position. For "
    // hola \r\n" first is 2 and last is 5, giving 4 characters.
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

} // namespace

void Translator::configure(const std::string& program, std::chrono::milliseconds timeFloor)
{
    settings().program = program;
    settings().timeFloor = timeFloor;
}

bool Translator::canTranslate(const std::string& from, const std::string& to)
{
    return baseLanguage(from) == baseLanguage(to) || !modesFor(from, to).empty();
}

std::vector<std::string> Translator::translate(const std::vector<std::string>& texts, const std::string& from,
                                               const std::string& to)
{
    if (baseLanguage(from) == baseLanguage(to))
        return texts;
    const std::vector<std::string> modes = modesFor(from, to);
    if (modes.empty())
        throw ApiError(422, "LANGUAGE_NOT_AVAILABLE",
                       "Translation from \"" + from + "\" to \"" + to + "\" is not available on this server");
    // One line per text in a single run; apertium keeps the line structure.
    std::string joined;
    for (const auto& text : texts) {
        std::string line = text;
        std::replace(line.begin(), line.end(), '\n', ' ');
        joined += line + "\n";
    }
    // The whole translation, the one-line-per-segment fallback included, holds the request for
    // at most twice what a run of all of it through every mode may take.
    const auto deadline = Clock::now() + 2 * static_cast<int>(modes.size()) * runBudget(joined.size());
    for (const std::string& mode : modes)
        joined = runApertium(mode, joined, deadline);
    std::vector<std::string> out;
    std::istringstream lines(joined);
    std::string line;
    while (std::getline(lines, line))
        out.push_back(trimmed(line));
    if (out.size() == texts.size())
        return out;
    out.clear();
    for (const auto& text : texts) {
        std::string line = text + "\n";
        for (const std::string& mode : modes)
            line = runApertium(mode, line, deadline);
        out.push_back(trimmed(line));
    }
    return out;
}

} // namespace vorlen::server
