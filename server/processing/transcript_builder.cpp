/*
 * Places recognised words into the speech spans of their track, makes one text piece per span, and
 * merges the pieces of all tracks into a single JSON transcript. Words are matched by time within
 * their own track only, so overlapping speakers do not take each other's words. The pieces are
 * collected first and sorted afterwards, because segment ids and the speaker order follow the
 * merged timeline.
 */
#include "server/processing/transcript_builder.h"

#include "server/processing/text_analysis.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace vorlen::server {

namespace {

// Borrows its track by pointer, so it is valid only while the vector passed to build() is.
struct Piece
{
    std::int64_t startMs;
    std::int64_t endMs;
    const SpeakerTrack* track;
    std::string text;
    std::optional<double> confidence;
};

} // namespace

nlohmann::ordered_json TranscriptBuilder::build(const std::vector<SpeakerTrack>& tracks)
{
    std::vector<Piece> pieces;
    std::int64_t duration = 0;
    for (const auto& t : tracks) {
        // Tracks share one timeline, so the longest sets the duration instead of their sum.
        duration = std::max(duration, t.track.durationMs);
        std::vector<std::string> spanWords(t.track.speech.size());
        std::vector<double> confidenceSum(t.track.speech.size(), 0);
        std::vector<int> wordCount(t.track.speech.size(), 0);
        if (t.words) {
            for (const auto& w : *t.words) {
                // The midpoint decides for words that straddle a span edge: 900 to 1300 ms counts
                // as 1100.
                const std::int64_t middle = (w.startMs + w.endMs) / 2;
                // The span containing the word, or else the nearest one within half a second.
                std::optional<size_t> best;
                std::int64_t bestDistance = 500;
                for (size_t i = 0; i < t.track.speech.size(); ++i) {
                    const auto& s = t.track.speech[i];
                    const std::int64_t distance = middle < s.startMs ? s.startMs - middle
                                                  : middle > s.endMs ? middle - s.endMs
                                                                     : 0;
                    // A distance of exactly 500 ms still counts, and on a tie the later span wins:
                    // at 5400, a span ending at 5000 loses to one starting at 5800.
                    if (distance <= bestDistance) {
                        best = i;
                        bestDistance = distance;
                        if (distance == 0)
                            break;
                    }
                }
                // A word too far from any span is left out of the transcript.
                if (!best)
                    continue;
                spanWords[*best] += (spanWords[*best].empty() ? "" : " ") + w.word;
                confidenceSum[*best] += w.confidence;
                ++wordCount[*best];
            }
        }
        for (size_t i = 0; i < t.track.speech.size(); ++i) {
            const auto& s = t.track.speech[i];
            Piece piece{s.startMs, s.endMs, &t, {}, std::nullopt};
            // An absent word list differs from an empty one: the latter means a recogniser ran,
            // and its spans become "[inaudible]".
            if (!t.words)
                piece.text = "(No speech recogniser is installed on this development server; speech from " +
                             text::clockLabel(s.startMs) + " to " + text::clockLabel(s.endMs) + ".)";
            else if (wordCount[i] == 0)
                piece.text = "[inaudible]";
            else {
                piece.text = text::asSentence(spanWords[i]);
                piece.confidence = confidenceSum[i] / wordCount[i];
            }
            pieces.push_back(std::move(piece));
        }
    }
    // Stability keeps pieces that start together in the order of the tracks.
    std::stable_sort(pieces.begin(), pieces.end(),
                     [](const Piece& a, const Piece& b) { return a.startMs < b.startMs; });

    auto segments = nlohmann::ordered_json::array();
    auto speakers = nlohmann::ordered_json::array();
    int index = 0;
    for (const auto& p : pieces) {
        nlohmann::ordered_json s;
        s["id"] = "seg_" + std::to_string(++index);
        s["speakerId"] = p.track->speakerId;
        s["speakerLabel"] = p.track->label;
        s["text"] = p.text;
        s["startMs"] = p.startMs;
        s["endMs"] = p.endMs;
        // Placeholder texts carry no confidence key; others are rounded to three decimals, 0.87654
        // becoming 0.877.
        if (p.confidence)
            s["confidence"] = std::round(*p.confidence * 1000) / 1000;
        segments.push_back(std::move(s));
        // Lists a speaker once, in order of first speech.
        if (std::find(speakers.begin(), speakers.end(), p.track->speakerId) == speakers.end())
            speakers.push_back(p.track->speakerId);
    }
    // With no speech at all, the first track's speaker still appears.
    if (speakers.empty() && !tracks.empty())
        speakers.push_back(tracks.front().speakerId);
    nlohmann::ordered_json transcript;
    transcript["segments"] = std::move(segments);
    transcript["speakers"] = std::move(speakers);
    transcript["language"] = "en";
    transcript["durationMs"] = duration;
    return transcript;
}

} // namespace vorlen::server
