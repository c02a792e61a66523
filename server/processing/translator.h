#pragma once

#include <string>
#include <vector>

namespace vorlen::server {

// Machine translation through apertium (run directly, no shell) for the language pairs
// installed on this machine, e.g. English to Spanish with apertium-en-es.
class Translator
{
public:
    // Whether texts in `from` can be put into `to` (two-letter codes); the same language always can.
    static bool canTranslate(const std::string& from, const std::string& to);
    // Translates every text; throws ApiError 422 LANGUAGE_NOT_AVAILABLE for a missing pair.
    static std::vector<std::string> translate(const std::vector<std::string>& texts, const std::string& from,
                                              const std::string& to);
};

} // namespace vorlen::server
