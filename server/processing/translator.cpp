#include "server/processing/translator.h"

#include "server/http/api_error.h"
#include "server/processing/subprocess.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <set>
#include <sstream>

namespace vorlen::server {

namespace {

// Apertium names languages with three letters.
const std::map<std::string, std::string>& isoCodes()
{
    static const std::map<std::string, std::string> codes = {
        {"en", "eng"}, {"es", "spa"}, {"ca", "cat"}, {"fr", "fra"}, {"pt", "por"}, {"it", "ita"},
        {"ro", "ron"}, {"gl", "glg"}, {"eu", "eus"}, {"sv", "swe"}, {"da", "dan"}, {"no", "nob"},
        {"de", "deu"}, {"nl", "nld"}, {"af", "afr"}, {"cy", "cym"}, {"ga", "gle"}, {"mt", "mlt"},
        {"is", "isl"}, {"mk", "mkd"}, {"bg", "bul"}, {"sr", "srp"}, {"hr", "hbs"}, {"bs", "hbs"},
        {"sl", "slv"}, {"kk", "kaz"}, {"ky", "kir"}, {"uz", "uzb"}, {"tr", "tur"}, {"be", "bel"},
        {"uk", "ukr"}, {"ru", "rus"}, {"pl", "pol"}, {"cs", "ces"}, {"sk", "slk"},
    };
    return codes;
}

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
        const auto program = findProgram("apertium");
        if (!program)
            return;
        const auto listed = runProgram({*program, "-l"});
        if (!listed)
            return;
        std::istringstream in(listed->out);
        std::string mode;
        while (in >> mode)
            modes.insert(mode);
    });
    return modes;
}

std::string modeFor(const std::string& from, const std::string& to)
{
    const auto f = isoCodes().find(baseLanguage(from));
    const auto t = isoCodes().find(baseLanguage(to));
    if (f == isoCodes().end() || t == isoCodes().end())
        return {};
    const std::string mode = f->second + "-" + t->second;
    return installedModes().count(mode) ? mode : std::string();
}

std::string runApertium(const std::string& mode, const std::string& input)
{
    const auto program = findProgram("apertium");
    auto result = program ? runProgram({*program, "-u", mode}, input) : std::nullopt;
    if (!result || result->exitCode != 0)
        throw ApiError(502, "TRANSLATION_FAILED", "The translator failed on this text");
    return result->out;
}

std::string trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

} // namespace

bool Translator::canTranslate(const std::string& from, const std::string& to)
{
    return baseLanguage(from) == baseLanguage(to) || !modeFor(from, to).empty();
}

std::vector<std::string> Translator::translate(const std::vector<std::string>& texts, const std::string& from,
                                               const std::string& to)
{
    if (baseLanguage(from) == baseLanguage(to))
        return texts;
    const std::string mode = modeFor(from, to);
    if (mode.empty())
        throw ApiError(422, "LANGUAGE_NOT_AVAILABLE",
                       "Translation from \"" + from + "\" to \"" + to + "\" is not available on this server");
    // One line per text in a single run; apertium keeps the line structure.
    std::string joined;
    for (const auto& text : texts) {
        std::string line = text;
        std::replace(line.begin(), line.end(), '\n', ' ');
        joined += line + "\n";
    }
    std::vector<std::string> out;
    std::istringstream lines(runApertium(mode, joined));
    std::string line;
    while (std::getline(lines, line))
        out.push_back(trimmed(line));
    if (out.size() == texts.size())
        return out;
    out.clear();
    for (const auto& text : texts)
        out.push_back(trimmed(runApertium(mode, text + "\n")));
    return out;
}

} // namespace vorlen::server
