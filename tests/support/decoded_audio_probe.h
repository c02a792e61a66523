#pragma once

#include <QString>
#include <QtGlobal>

namespace vorlen::test {

// The length of an MP3 file as a gapless decoder plays it (libmpg123, encoder delay and padding
// dropped), in milliseconds; -1 when it cannot be decoded.
qint64 decodedMp3DurationMs(const QString& path);

// The length of a 16-bit PCM WAV file from its header, in milliseconds; -1 when it is none.
qint64 wavDurationMs(const QString& path);

} // namespace vorlen::test
