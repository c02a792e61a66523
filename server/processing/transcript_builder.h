#pragma once

#include "server/processing/recogniser.h"
#include "server/processing/track_analysis.h"

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

namespace vorlen::server {

struct SpeakerTrack
{
    std::string speakerId;
    std::string label;
    AnalysedTrack track;
    std::optional<std::vector<RecognisedWord>> words; // none: no recogniser ran
};

// Turns each track's speech spans into transcript segments of that track's speaker, with the
// recognised words that fall inside them, ordered by time.
class TranscriptBuilder
{
public:
    static nlohmann::ordered_json build(const std::vector<SpeakerTrack>& tracks);
};

} // namespace vorlen::server
