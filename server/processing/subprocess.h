#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace vorlen::server {

struct SubprocessLimits
{
    // Wall-clock time for the whole run; past it the program and all it started are killed.
    std::chrono::milliseconds timeLimit{std::chrono::seconds(30)};
    // Standard output beyond this ends the run the same way.
    std::size_t maxOutput = 64 * 1024 * 1024;
};

struct SubprocessResult
{
    enum class Ending {
        Exited,
        TimedOut,
        OutputTooLarge,
    };
    Ending ending = Ending::Exited;
    int exitCode = -1;
    std::string out;

    bool succeeded() const { return ending == Ending::Exited && exitCode == 0; }
};

// Runs a program by path with an argument vector (no shell) in a process group of its own, feeds
// `input` to its standard input and collects its standard output, both through non-blocking pipes,
// so a program that stops reading while its output fills cannot stall the caller. Standard error
// goes to /dev/null. None when it cannot start or when `cancel` turns true or stopAllPrograms() is
// called meanwhile. However the run ends, the whole group is killed before this returns, so
// nothing it started outlives it.
std::optional<SubprocessResult> runProgram(const std::vector<std::string>& argv,
                                           const std::string& input = {},
                                           const std::atomic<bool>* cancel = nullptr,
                                           const SubprocessLimits& limits = {});

// Kills every program running now and makes later runs fail at once: the server is stopping.
void stopAllPrograms();

// The program's full path when it is installed in one of the usual bin directories.
std::optional<std::string> findProgram(const std::string& name);

} // namespace vorlen::server
