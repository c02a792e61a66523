#pragma once

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <string>

namespace vorlen::server {

// Builds a meeting summary from a transcript without any model: topics from word frequencies,
// key points from the sentences richest in those topics, action items and decisions from cue
// phrases, and calendar proposals for action items that mention a day. Deterministic.
class Summariser
{
public:
    static nlohmann::ordered_json summarise(const nlohmann::ordered_json& transcript,
                                            std::int64_t meetingStartMs, const std::string& fallbackTitle);
};

} // namespace vorlen::server
