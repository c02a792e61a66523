#pragma once

#include "vorlen_models/transcript.h"

#include <QString>
#include <memory>

namespace vorlen::test {

// One segment; times in milliseconds.
TranscriptSegment makeSegment(const QString& id, const QString& speakerId, const QString& label,
                              qint64 startMs, qint64 endMs,
                              const QString& text = QStringLiteral("Hello there."));

// `count` segments of three speakers ("Speaker A" to "Speaker C"), segment i from i s to i s +
// 900 ms (100 ms of silence after each), with texts of one to several lines.
std::shared_ptr<const Transcript> makeTranscript(int count);

// The app's fonts, once per test program.
void useVorlenFonts();

} // namespace vorlen::test
