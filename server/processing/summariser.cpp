/*
 * Condenses a transcript into a summary by counting words and matching cue phrases. One pass over
 * the segments collects sentences, participants and word counts; topics, decisions, actions and
 * key points are then drawn from these, and the overview, title, follow-ups and calendar events
 * are built on top. The order matters: key points leave out sentences already taken as actions or
 * decisions, and event descriptions quote the finished title. The text helpers do the splitting,
 * matching and date work, and no state is kept between calls.
 */
#include "server/processing/summariser.h"

#include "server/processing/text_analysis.h"

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

namespace vorlen::server {

namespace {

// containsPhrase matches whole lower-case words, so "need to" does not cover "needs to" and each
// form has its own entry. A hyphen is read as a space, so "follow up" also finds "follow-up".
const std::vector<std::string> kActionPhrases = {
    "need to", "needs to", "we should",   "you should", "i will",    "i'll",     "we will", "we'll",
    "let's",   "let us",   "action item", "follow up",  "make sure", "have to",  "has to",  "todo",
    "to do",   "going to", "will send",   "please",     "assign",    "deadline", "due"};
const std::vector<std::string> kDecisionPhrases = {"decided",  "agreed",     "decision", "go with",
                                                   "approved", "settled on", "we chose", "final answer"};

struct Sentence
{
    std::string text;
    std::string speaker;
};

// Cuts at the last space at or before the limit, so that a word is not broken when there is a
// space to cut at. With limit 80 and spaces at 74 and 82, the first 74 bytes are kept. The
// ellipsis is added after the cut and is not counted in the limit.
std::string shortened(const std::string& text, size_t limit)
{
    if (text.size() <= limit)
        return text;
    auto cut = text.rfind(' ', limit);
    return text.substr(0, cut == std::string::npos ? limit : cut) + "…";
}

} // namespace

nlohmann::ordered_json Summariser::summarise(const nlohmann::ordered_json& transcript,
                                             std::int64_t meetingStartMs, const std::string& fallbackTitle)
{
    std::map<std::string, std::string> labels;
    const auto speakerNames = transcript.value("speakerNames", nlohmann::ordered_json::object());
    // A name that is not a string falls back to the speaker id, so the speaker still gets a label.
    for (const auto& [id, name] : speakerNames.items())
        labels[id] = name.is_string() ? name.get<std::string>() : id;
    std::vector<Sentence> all;
    std::vector<std::string> participants;
    std::map<std::string, int> frequency;
    std::map<std::string, size_t> firstSeen;
    for (const auto& segment : transcript.value("segments", nlohmann::ordered_json::array())) {
        const std::string speakerId = segment.value("speakerId", "");
        // A name given in speakerNames wins over the segment's own label, and the bare id is the
        // last resort.
        const std::string label =
            labels.count(speakerId) ? labels[speakerId] : segment.value("speakerLabel", speakerId);
        // This comes before the placeholder check, so someone with nothing but placeholder
        // segments is still listed. The order is that of first appearance.
        if (std::find(participants.begin(), participants.end(), label) == participants.end())
            participants.push_back(label);
        const std::string textValue = segment.value("text", "");
        if (textValue.empty() || textValue.front() == '[' || textValue.front() == '(')
            continue; // placeholders carry no content
        for (const auto& s : text::sentences(textValue))
            all.push_back({s, label});
        for (const auto& w : text::contentWords(textValue)) {
            ++frequency[w];
            // emplace leaves an existing entry alone, so each word keeps the rank of its first
            // use: 0, 1, 2 and so on.
            firstSeen.emplace(w, firstSeen.size());
        }
    }

    std::vector<std::string> topicWords;
    for (const auto& [w, n] : frequency)
        topicWords.push_back(w);
    // Ties go to the word heard first. Since those ranks are unique, no two words compare equal
    // and the order is fully determined. In the first sample script "budget" occurs 4 times and
    // "launch" 3 times, so they lead.
    std::sort(topicWords.begin(), topicWords.end(), [&](const auto& a, const auto& b) {
        return frequency[a] != frequency[b] ? frequency[a] > frequency[b] : firstSeen[a] < firstSeen[b];
    });
    if (topicWords.size() > 5)
        topicWords.resize(5);
    auto topics = nlohmann::ordered_json::array();
    for (const auto& w : topicWords)
        topics.push_back(text::capitalised(w));

    auto actions = nlohmann::ordered_json::array();
    auto decisions = nlohmann::ordered_json::array();
    std::set<std::string> seen;
    for (const auto& s : all) {
        if (text::words(s.text).size() < 3 || seen.count(s.text))
            continue;
        // Decisions are tested first, so "We agreed to follow up" is a decision and not also an
        // action. Once ten decisions are held, such a sentence can still become an action. The raw
        // text goes into seen, which drops repeats and keeps the sentence out of the key points.
        if (text::containsPhrase(s.text, kDecisionPhrases) && decisions.size() < 10) {
            decisions.push_back(text::asSentence(s.text));
            seen.insert(s.text);
        } else if (text::containsPhrase(s.text, kActionPhrases) && actions.size() < 10) {
            actions.push_back(text::asSentence(s.text));
            seen.insert(s.text);
        }
    }

    // Key points: the sentences that carry most of the topic words, kept in spoken order.
    std::vector<std::pair<double, size_t>> scored;
    for (size_t i = 0; i < all.size(); ++i) {
        const auto ws = text::contentWords(all[i].text);
        if (text::words(all[i].text).size() < 4)
            continue;
        double score = 0;
        for (const auto& w : ws)
            score += frequency[w];
        // Adds up the counts of all content words, not just the top five, and damps long
        // sentences. Five words with counts 3, 2, 1, 1, 1 score 8 / 1.5 = 5.33, ahead of ten words
        // counted once each, 10 / 2 = 5.
        scored.emplace_back(score / (1.0 + 0.1 * static_cast<double>(ws.size())), i);
    }
    // The stable sort keeps the earlier sentence ahead when scores are equal.
    std::stable_sort(scored.begin(), scored.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<size_t> chosen;
    for (const auto& [score, index] : scored)
        if (chosen.size() < 4 && !seen.count(all[index].text))
            chosen.push_back(index);
    std::sort(chosen.begin(), chosen.end());
    auto keyPoints = nlohmann::ordered_json::array();
    for (size_t index : chosen)
        keyPoints.push_back(text::asSentence(shortened(all[index].text, 200)));

    const auto durationMs = transcript.value("durationMs", static_cast<std::int64_t>(0));
    // Rounds to the nearest minute but reports at least one: 89999 ms gives 1 and 90000 ms gives
    // 2.
    const auto minutes = std::max<std::int64_t>(1, (durationMs + 30000) / 60000);
    std::string who;
    for (size_t i = 0; i < participants.size(); ++i)
        who += (i == 0 ? "" : i + 1 == participants.size() ? " and " : ", ") + participants[i];
    std::string overview;
    if (all.empty()) {
        overview = "No words were recognised in this " + std::to_string(minutes) +
                   "-minute recording, so there is nothing to summarise yet.";
    } else {
        overview = (who.empty() ? std::string("The participants") : who) + " spoke for about " +
                   std::to_string(minutes) + (minutes == 1 ? " minute" : " minutes");
        if (!topicWords.empty()) {
            overview += " about ";
            for (size_t i = 0; i < std::min<size_t>(3, topicWords.size()); ++i)
                overview += (i == 0                                            ? ""
                             : i + 1 == std::min<size_t>(3, topicWords.size()) ? " and "
                                                                               : ", ") +
                            topicWords[i];
        }
        overview += ".";
        if (!actions.empty())
            overview += " " + std::to_string(actions.size()) +
                        (actions.size() == 1 ? " action item was" : " action items were") + " noted.";
        if (!decisions.empty())
            overview += " " + std::to_string(decisions.size()) +
                        (decisions.size() == 1 ? " decision was" : " decisions were") + " recorded.";
    }

    // The fallback stays only when no topic word was found. The first sample script would give
    // "Budget and launch".
    std::string title = fallbackTitle;
    if (topicWords.size() >= 2)
        title = text::capitalised(topicWords[0]) + " and " + topicWords[1];
    else if (topicWords.size() == 1)
        title = text::capitalised(topicWords[0]);

    const auto today = text::dayOf(meetingStartMs);
    auto followUps = nlohmann::ordered_json::array();
    auto calendarEvents = nlohmann::ordered_json::array();
    for (size_t i = 0; i < actions.size(); ++i) {
        const std::string action = actions[i].get<std::string>();
        nlohmann::ordered_json item;
        item["label"] = "Action " + std::to_string(i + 1);
        item["description"] = action;
        // Reads the full action sentence, because the shortened event title could have lost the
        // day. Without a day the follow-up has no dueDate and no event is made.
        const auto day = text::mentionedDay(action, today);
        if (day)
            item["dueDate"] = text::isoDate(*day);
        followUps.push_back(item);
        if (day) {
            nlohmann::ordered_json event;
            event["title"] = shortened(action, 80);
            event["start"] = text::isoDate(*day);
            // The end is the date after the start, so an action due on 1970-01-02 ends on
            // 1970-01-03.
            event["end"] = text::isoDate(*day + 1);
            event["description"] = "Action item from the meeting \"" + title + "\": " + action;
            event["attendees"] = nlohmann::ordered_json::array();
            calendarEvents.push_back(event);
        }
    }

    nlohmann::ordered_json summary;
    summary["title"] = title;
    summary["overview"] = overview;
    summary["keyPoints"] = keyPoints;
    summary["actionItems"] = actions;
    summary["decisions"] = decisions;
    summary["topics"] = topics;
    summary["participants"] = participants;
    summary["followUps"] = followUps;
    summary["calendarEvents"] = calendarEvents;
    return summary;
}

} // namespace vorlen::server
