#pragma once

#include <QString>

namespace vorlen {

// Local recordings live in a folder only this user can enter, "vorlen-<uid>" in the temporary
// directory, and every recording file is created new (never opened through a link, never
// replacing an existing file) with mode 0600.
//
// A take that would land on an existing file gets the next free name "<stem>-<n><ext>" with
// n = 2, 3, ... (up to kMaxTakeNumber), so "<id>-mic.wav" becomes "<id>-mic-2.wav".
//
// Failures throw std::system_error whose what() names the path and the reason.

constexpr int kMaxTakeNumber = 999;

// True for a name that stays one file inside its folder: letters, digits, "-", "_" and ".", and
// not "." or "..". Outside input (a meeting id) must pass it before it becomes part of a path.
bool isPlainFileName(const QString& name);

// The private recordings folder, created (0700) when missing. Refuses a link, a non-folder, and a
// folder owned by another user; tightens the mode of our own folder to 0700.
QString privateRecordingsFolder();

// Makes sure `path` is a private folder: creates it (0700; its parent must exist) or checks the
// existing one as privateRecordingsFolder() does.
void ensurePrivateFolder(const QString& path);

// Creates the file at exactly `path` (O_EXCL | O_NOFOLLOW, 0600) for writing; returns the
// descriptor (close-on-exec).
int createPrivateFile(const QString& path);

struct CreatedFile
{
    int fd = -1;
    QString path;
};
// Creates `path`, or the first free per-take name after it.
CreatedFile createPrivateTakeFile(const QString& path);

// Refuses (std::system_error) a file that exists but is a link, not a regular file, or owned by
// another user; a missing file passes (its reader reports that).
void checkOwnRecordingFile(const QString& path);

} // namespace vorlen
