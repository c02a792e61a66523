#pragma once

#include <atomic>
#include <optional>
#include <string>
#include <vector>

namespace vorlen::server {

struct SubprocessResult
{
    int exitCode = -1;
    std::string out;
};

// Runs a program by path with an argument vector (no shell), feeds `input` to its standard input
// and collects its standard output. Standard error goes to /dev/null. None when it cannot start or
// when `cancel` turns true meanwhile (the program is then terminated).
std::optional<SubprocessResult> runProgram(const std::vector<std::string>& argv,
                                           const std::string& input = {},
                                           const std::atomic<bool>* cancel = nullptr);

// The program's full path when it is installed in one of the usual bin directories.
std::optional<std::string> findProgram(const std::string& name);

} // namespace vorlen::server
