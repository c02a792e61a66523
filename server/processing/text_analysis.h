#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vorlen::server::text {

std::vector<std::string> words(const std::string& text);        // lower-case words
std::vector<std::string> contentWords(const std::string& text); // without stop words and short words
std::vector<std::string> sentences(const std::string& text);
bool containsPhrase(const std::string& text, const std::vector<std::string>& phrases); // case-insensitive
std::string capitalised(std::string text);
std::string asSentence(std::string text); // capitalised, ending in a full stop
std::string clockLabel(std::int64_t ms);  // m:ss or h:mm:ss

// Days since 1970-01-01 and back, in UTC.
std::int64_t dayOf(std::int64_t epochMs);
std::string isoDate(std::int64_t day);
// The day a phrase such as "by Friday", "tomorrow" or "next week" points at, seen from `today`.
std::optional<std::int64_t> mentionedDay(const std::string& text, std::int64_t today);

} // namespace vorlen::server::text
