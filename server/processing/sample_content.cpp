/*
 * Turns a fixed two-person script into a transcript with computed timing, so the same variant
 * gives the same result on each call. The scripts hold just speaker numbers and text; ids, labels
 * and times are worked out as the lines are walked in order with one running clock. The result has
 * the fields that Summariser reads.
 */
#include "server/processing/sample_content.h"

#include <nlohmann/json.hpp>
#include <vector>

namespace vorlen::server {

namespace {

struct Line
{
    int speaker; // 1 or 2
    const char* text;
};

// Built on the first call and kept for the life of the program, so the returned reference stays
// valid. Adding a script can change which one a given variant selects, because the count is the
// divisor in transcript.
const std::vector<std::vector<Line>>& scripts()
{
    static const std::vector<std::vector<Line>> all = {
        {
            {1, "Good morning everyone, let's start with the quarterly budget review."},
            {2, "The marketing budget is about ten percent over plan because of the product launch."},
            {1, "We decided to keep the launch budget but cut travel costs for the rest of the quarter."},
            {2, "I will send the updated budget spreadsheet to finance by Friday."},
            {1, "We need to review the hiring plan for the support team next week."},
            {2, "Agreed. The support backlog grew after the launch, so hiring is the priority."},
            {1, "Please make sure the customer survey results are shared before Monday."},
            {2, "The survey shows customers like the new onboarding flow but want better search."},
        },
        {
            {1, "Thanks for joining the design review of the new onboarding flow."},
            {2, "The onboarding prototype tested well, most users finished setup in under two minutes."},
            {2, "The search screen confused several testers, the filters are hard to find."},
            {1, "We agreed to move the filters above the results list."},
            {1, "I'll update the prototype and share it with the design team tomorrow."},
            {2, "We should also run another usability test with five new testers on Thursday."},
        },
        {
            {1, "This is the weekly engineering sync about the release schedule."},
            {2, "The release candidate is ready, two bugs in the upload service remain open."},
            {1, "The upload bugs need to be fixed before we tag the release."},
            {2, "I will pair with Sam on the upload retry logic on Wednesday."},
            {1, "We decided to postpone the release by one week to finish the upload fixes."},
        },
    };
    return all;
}

} // namespace

nlohmann::ordered_json SampleContent::transcript(int variant)
{
    // The remainder keeps the index in range: with three scripts, variant 4 gives 4 % 3 = 1, the
    // second script.
    const auto& script = scripts()[static_cast<size_t>(variant) % scripts().size()];
    auto segments = nlohmann::ordered_json::array();
    std::int64_t at = 1200;
    int index = 0;
    for (const auto& line : script) {
        const std::string text = line.text;
        // Longer text takes longer to say: 50 bytes give 900 + 50 * 55 = 3650 ms, so as a first
        // line it would run from 1200 to 4850 and the next would start at 5550.
        const std::int64_t length = 900 + static_cast<std::int64_t>(text.size()) * 55;
        nlohmann::ordered_json s;
        s["id"] = "seg_" + std::to_string(++index);
        s["speakerId"] = "speaker_" + std::to_string(line.speaker);
        s["speakerLabel"] = line.speaker == 1 ? "You" : "Others";
        s["text"] = text;
        s["startMs"] = at;
        s["endMs"] = at + length;
        s["confidence"] = 0.9;
        segments.push_back(s);
        at += length + 700;
    }
    nlohmann::ordered_json t;
    t["segments"] = segments;
    t["speakers"] = {"speaker_1", "speaker_2"};
    t["language"] = "en";
    // The clock already includes the pause after the last line, so the recording ends 700 + 1500 =
    // 2200 ms after the last segment.
    t["durationMs"] = at + 1500;
    return t;
}

} // namespace vorlen::server
