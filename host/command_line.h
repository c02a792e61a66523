#pragma once

#include "host/single_instance.h"

#include <QString>
#include <optional>

namespace vorlen {

// What the command line asks of Vorlen besides its window: one recording command at most
// (--start-recording, --stop-recording, --toggle-recording, --open-meeting ID). Options it does
// not know are left to Qt.
struct CommandLine
{
    std::optional<SingleInstance::Command> command;
    // Why the command line cannot be followed; empty when it can.
    QString error;

    static CommandLine parse(int argc, const char* const* argv);
};

} // namespace vorlen
