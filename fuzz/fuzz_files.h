#pragma once

#include <cstdlib>
#include <string>
#include <unistd.h>

namespace vorlen::fuzz {

// A private scratch folder for the whole run of one target (the inputs are files to its readers).
inline const std::string& scratchFolder()
{
    static const std::string folder = [] {
        std::string pattern = "/tmp/vorlen-fuzz-XXXXXX";
        if (const char* dir = std::getenv("TMPDIR"); dir && *dir)
            pattern = std::string(dir) + "/vorlen-fuzz-XXXXXX";
        if (!::mkdtemp(pattern.data()))
            std::abort();
        return pattern;
    }();
    return folder;
}

} // namespace vorlen::fuzz
