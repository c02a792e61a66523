/*
 * Splits and normalises text byte by byte for the summariser, and converts between timestamps, day
 * numbers and dates. contentWords builds on words and the stop list, while phrase matching has its
 * own normalisation so that a phrase can span several words. mentionedDay uses that matching to
 * turn a spoken day into a day number, counted like those that dayOf returns and isoDate prints.
 * The functions share no changing state; the word tables are constant.
 */
#include "server/processing/text_analysis.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <set>

namespace vorlen::server::text {

namespace {

// Day words such as "friday" and "tomorrow" are listed so that they do not become topics;
// mentionedDay reads the unfiltered sentence and still finds them.
const std::set<std::string>& stopWords()
{
    static const std::set<std::string> words = {
        "a",       "about",    "after",    "again",    "all",       "also",     "am",         "an",
        "and",     "any",      "are",      "around",   "as",        "at",       "back",       "be",
        "because", "been",     "before",   "being",    "but",       "by",       "can",        "could",
        "did",     "do",       "does",     "doing",    "done",      "down",     "each",       "even",
        "for",     "from",     "get",      "go",       "going",     "good",     "got",        "had",
        "has",     "have",     "having",   "he",       "her",       "here",     "him",        "his",
        "how",     "i",        "if",       "in",       "into",      "is",       "it",         "its",
        "just",    "know",     "let",      "like",     "make",      "me",       "more",       "most",
        "much",    "must",     "my",       "need",     "next",      "no",       "not",        "now",
        "of",      "off",      "ok",       "okay",     "on",        "one",      "only",       "or",
        "other",   "our",      "out",      "over",     "really",    "right",    "said",       "say",
        "see",     "she",      "should",   "so",       "some",      "still",    "such",       "sure",
        "than",    "that",     "the",      "their",    "them",      "then",     "there",      "these",
        "they",    "thing",    "things",   "think",    "this",      "those",    "through",    "time",
        "to",      "today",    "tomorrow", "too",      "up",        "us",       "very",       "want",
        "was",     "way",      "we",       "well",     "were",      "what",     "when",       "where",
        "which",   "while",    "who",      "why",      "will",      "with",     "would",      "yeah",
        "yes",     "you",      "your",     "week",     "monday",    "tuesday",  "wednesday",  "thursday",
        "friday",  "saturday", "sunday",   "everyone", "hello",     "thanks",   "thank",      "inaudible",
        "going",   "gonna",    "maybe",    "actually", "something", "anything", "everything", "already",
    };
    return words;
}

} // namespace

std::vector<std::string> words(const std::string& text)
{
    std::vector<std::string> out;
    std::string current;
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (std::isalnum(u) || c == '\'' || u >= 0x80) {
            current += static_cast<char>(std::tolower(u));
        } else if (!current.empty()) {
            out.push_back(current);
            current.clear();
        }
    }
    if (!current.empty())
        out.push_back(current);
    return out;
}

std::vector<std::string> contentWords(const std::string& text)
{
    std::vector<std::string> out;
    for (auto& w : words(text)) {
        // Trimming comes before the stop list and length tests, so "today's" is looked up as
        // "today" and "customers'" counts together with "customers". "let's" becomes "let" and is
        // dropped as too short.
        while (!w.empty() && w.back() == '\'')
            w.pop_back();
        if (w.size() >= 2 && w.compare(w.size() - 2, 2, "'s") == 0)
            w.resize(w.size() - 2);
        if (w.size() >= 4 && !stopWords().count(w) && !std::isdigit(static_cast<unsigned char>(w[0])))
            out.push_back(w);
    }
    return out;
}

std::vector<std::string> sentences(const std::string& text)
{
    std::vector<std::string> out;
    std::string current;
    // Trims the collected piece and stores it unless it is blank, so empty lines yield nothing.
    // The end mark stays with its sentence: "Agreed. Next item" gives "Agreed." and "Next item".
    auto flush = [&] {
        const auto first = current.find_first_not_of(" \t\n");
        if (first != std::string::npos)
            out.push_back(current.substr(first, current.find_last_not_of(" \t\n") - first + 1));
        current.clear();
    };
    for (char c : text) {
        current += c;
        if (c == '.' || c == '!' || c == '?' || c == '\n')
            flush();
    }
    // Text that stops without an end mark still counts as a sentence.
    flush();
    return out;
}

// Matches whole words by turning separators into spaces and padding both sides: "due" is found in
// "It is due." but not in "residue". Phrases must be lower case with single spaces. Each separator
// becomes its own space, so "make, sure" does not match "make sure".
bool containsPhrase(const std::string& text, const std::vector<std::string>& phrases)
{
    std::string normalised(1, ' ');
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        normalised.push_back(std::isalnum(u) || c == '\'' ? static_cast<char>(std::tolower(u)) : ' ');
    }
    normalised.push_back(' ');
    for (const auto& phrase : phrases) {
        std::string needle(1, ' ');
        needle.append(phrase);
        needle.push_back(' ');
        if (normalised.find(needle) != std::string::npos)
            return true;
    }
    return false;
}

std::string capitalised(std::string text)
{
    if (!text.empty())
        text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    return text;
}

// Trailing spaces and commas go first, so "we should go, " becomes "We should go." Empty text
// stays empty rather than becoming a lone full stop.
std::string asSentence(std::string text)
{
    text = capitalised(std::move(text));
    while (!text.empty() && (text.back() == ' ' || text.back() == ','))
        text.pop_back();
    if (!text.empty() && text.back() != '.' && text.back() != '!' && text.back() != '?')
        text += '.';
    return text;
}

// Part seconds are dropped and negative times show as 0:00. 65999 ms gives 1:05 and 3725000 ms
// gives 1:02:05.
std::string clockLabel(std::int64_t ms)
{
    const std::int64_t total = std::max<std::int64_t>(0, ms / 1000);
    char buffer[64];
    if (total >= 3600)
        std::snprintf(buffer, sizeof buffer, "%lld:%02lld:%02lld", static_cast<long long>(total / 3600),
                      static_cast<long long>(total / 60 % 60), static_cast<long long>(total % 60));
    else
        std::snprintf(buffer, sizeof buffer, "%lld:%02lld", static_cast<long long>(total / 60),
                      static_cast<long long>(total % 60));
    return buffer;
}

// Rounds down on both sides of 1970, where plain division would round towards zero: -1 ms is day
// -1, not day 0.
std::int64_t dayOf(std::int64_t epochMs)
{
    return epochMs >= 0 ? epochMs / 86400000 : -((-epochMs + 86399999) / 86400000);
}

std::string isoDate(std::int64_t day)
{
    // Civil-from-days (proleptic Gregorian calendar).
    day += 719468;
    // Counts in 400-year blocks of 146097 days, with years that start on 1 March so that a leap
    // day comes last. Day 0 becomes 719468, which is block 4 with 135080 days left over; that is
    // year 369 of the block and day 306 of that year.
    const std::int64_t era = (day >= 0 ? day : day - 146096) / 146097;
    const std::int64_t doe = day - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    std::int64_t y = yoe + era * 400;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months count from March = 0. Day 306 gives (1530 + 2) / 153 = 10, which maps to January, and
    // the day of the month comes out as 1.
    const std::int64_t mp = (5 * doy + 2) / 153;
    const std::int64_t d = doy - (153 * mp + 2) / 5 + 1;
    const std::int64_t m = mp < 10 ? mp + 3 : mp - 9;
    // January and February belong to the March-based year before, so 1969 becomes 1970 for day 0.
    if (m <= 2)
        ++y;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%04lld-%02lld-%02lld", static_cast<long long>(y),
                  static_cast<long long>(m), static_cast<long long>(d));
    return buffer;
}

std::optional<std::int64_t> mentionedDay(const std::string& text, std::int64_t today)
{
    static const std::vector<std::string> weekdays = {"monday", "tuesday",  "wednesday", "thursday",
                                                      "friday", "saturday", "sunday"};
    const auto weekdayOf = [](std::int64_t day) {
        // Day 0 was a Thursday, hence the 3. Adding 7 first keeps the result from going negative
        // for days before 1970.
        return static_cast<int>(((day % 7) + 7 + 3) % 7);
    }; // 0 = Monday
    // The tests run from most to least specific and the first hit wins, so "Monday next week" is
    // settled by the weekday. Of two weekdays in one text, the one earlier in the Monday-to-Sunday
    // list is used.
    if (containsPhrase(text, {"today", "tonight", "this afternoon"}))
        return today;
    if (containsPhrase(text, {"tomorrow"}))
        return today + 1;
    for (int i = 0; i < 7; ++i) {
        if (containsPhrase(text, {weekdays[static_cast<size_t>(i)]})) {
            // From a Thursday (3), Friday (4) is (4 - 3 + 7) % 7 = 1 day ahead and Monday is 4.
            // Naming today's own weekday means a week from now, not today.
            int ahead = (i - weekdayOf(today) + 7) % 7;
            return today + (ahead == 0 ? 7 : ahead);
        }
    }
    if (containsPhrase(text, {"next week"}))
        return today + (7 - weekdayOf(today));
    return std::nullopt;
}

} // namespace vorlen::server::text
