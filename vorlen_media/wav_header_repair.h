#pragma once

#include <QString>

namespace vorlen {

// A WAV file left by a writer that died between two header refreshes: its header describes less
// data than the file holds. Rewrites the canonical 44-byte header's length fields for the whole
// frames on disk (cutting a partial frame off) and syncs the file. Files that are not such a WAV
// (RF64, other chunk layouts, too short) are left alone. True when the file now describes all of
// its data; false when it could not be read or written, or is not such a file.
bool repairWavLengths(const QString& path);

} // namespace vorlen
