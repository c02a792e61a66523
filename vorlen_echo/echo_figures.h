#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vorlen {

// One speech turn of a recording whose turns are known (a generated meeting).
struct EchoTurn
{
    enum class Kind {
        Far,  // only the other side speaks: the microphone hears only their echo
        Near, // only the person at the microphone speaks
        Both
    };
    Kind kind = Kind::Far;
    std::int64_t startMs = 0;
    std::int64_t endMs = 0;
};

// How well the echo was removed, in decibels, over the turns that start within [fromMs, toMs).
struct EchoFigures
{
    // Echo return loss enhancement: the microphone's level over its cleaned level while only the
    // far end speaks, from the turn's start to the next turn (so that the room's tail counts).
    double erleDb = 0;
    // The cleaned track's level against the near end alone, while only the near end speaks.
    double nearChangeDb = 0;
    // The same while both speak (the echo's residue adds to it).
    double doubleTalkChangeDb = 0;
    int farTurns = 0;

    // Turns as scripts/echo-fixture writes them: "far|near|both START_MS END_MS" a line.
    static std::vector<EchoTurn> readTurns(const std::string& path);
    // The three tracks are mono WAVs of one rate on one timeline. Throws std::runtime_error.
    static EchoFigures measure(const std::string& microphonePath, const std::string& cleanedPath,
                               const std::string& nearPath, const std::vector<EchoTurn>& turns,
                               std::int64_t fromMs = 0, std::int64_t toMs = INT64_MAX);
};

} // namespace vorlen
