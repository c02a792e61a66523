#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace vorlen::server {

// Machine translation through apertium (run directly, no shell) for the language pairs
// installed on this machine, e.g. English to Spanish with apertium-en-es.
class Translator
{
public:
    // The apertium program to run (empty: the installed one) and the least time a run is given;
    // a run gets that plus a second per 8 KB of text. Set once, before the server answers.
    static void configure(const std::string& program, std::chrono::milliseconds timeFloor);
    // Whether texts in `from` can be put into `to` (two-letter codes); the same language always can.
    static bool canTranslate(const std::string& from, const std::string& to);
    // Translates every text; throws ApiError 422 LANGUAGE_NOT_AVAILABLE for a missing pair, 502
    // TRANSLATION_FAILED when the translator fails or does not finish in time.
    static std::vector<std::string> translate(const std::vector<std::string>& texts, const std::string& from,
                                              const std::string& to);
};

} // namespace vorlen::server
