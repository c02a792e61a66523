#pragma once

#include "vorlen_echo/echo_figures.h"

#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

namespace vorlen::test {

// A meeting heard on speakers, made by scripts/echo-fixture once per set of options for the whole
// test run: meeting.wav, microphone.wav, near.wav and turns.txt in `dir`.
struct EchoFixture
{
    std::string dir;
    std::string meeting() const { return dir + "/meeting.wav"; }
    std::string microphone() const { return dir + "/microphone.wav"; }
    std::string near() const { return dir + "/near.wav"; }
    std::string turns() const { return dir + "/turns.txt"; }

    // Options as the script takes them ("--seconds", "60", ...). Throws when the script fails.
    static const EchoFixture& make(const std::vector<std::string>& options);
};

// A new empty folder that lasts for the test run.
std::string echoScratchDir();
// Runs a program with these arguments; true when it exits with 0.
bool runQuietly(std::vector<std::string> arguments);
// The reference server's transcript segments of the microphone ("speaker_1") that overlap a turn
// of this kind.
int microphoneSegmentsDuring(const nlohmann::json& transcript, const std::vector<EchoTurn>& turns,
                             EchoTurn::Kind kind);

} // namespace vorlen::test
