/*
 * Turns the raw arguments into at most one command, or an error text that main prints before it
 * exits with 2. Commands are collected first and counted only after the loop, while a bad meeting
 * id ends parsing at once. Arguments it does not recognise are passed over without an error.
 */
#include "host/command_line.h"

#include <QByteArrayView>
#include <QList>

namespace vorlen {

namespace {

constexpr qsizetype kMaxMeetingIdLength = 128;

// As the server hands them out. Checked here as well as in the app, so that nothing else
// reaches the socket or the app's locations.
bool isPlainMeetingId(QByteArrayView id)
{
    if (id.isEmpty() || id.size() > kMaxMeetingIdLength)
        return false;
    for (const char c : id) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == '-' || c == '_';
        if (!plain)
            return false;
    }
    return true;
}

} // namespace

CommandLine CommandLine::parse(int argc, const char* const* argv)
{
    CommandLine line;
    QList<SingleInstance::Command> commands;
    for (int i = 1; i < argc; ++i) {
        const QByteArrayView argument(argv[i]);
        if (argument == "--start-recording" || argument == "--stop-recording" ||
            argument == "--toggle-recording") {
            // Without its two dashes the option is the verb that SingleInstance accepts:
            // --stop-recording becomes stop-recording.
            commands.append({argument.sliced(2).toByteArray(), {}});
            continue;
        }
        QByteArrayView id;
        if (argument == "--open-meeting") {
            if (i + 1 >= argc) {
                line.error = QStringLiteral("--open-meeting needs a meeting id");
                return line;
            }
            id = QByteArrayView(argv[++i]);
        } else if (argument.startsWith("--open-meeting=")) {
            // sizeof counts the closing NUL, so 16 - 1 = 15 characters are cut; with nothing after
            // the equals sign the id is empty and refused below.
            id = argument.sliced(qsizetype(sizeof "--open-meeting=") - 1);
        } else {
            continue;
        }
        if (!isPlainMeetingId(id)) {
            line.error = QStringLiteral("not a meeting id");
            return line;
        }
        commands.append({QByteArrayLiteral("open-meeting"), id.toByteArray()});
    }
    // Repeats count too: --stop-recording given twice is an error.
    if (commands.size() > 1) {
        line.error = QStringLiteral("one command at a time");
        return line;
    }
    if (!commands.isEmpty())
        line.command = commands.first();
    return line;
}

} // namespace vorlen
