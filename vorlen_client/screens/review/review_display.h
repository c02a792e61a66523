#pragma once

#include "vorlen_models/meeting_summary.h"
#include "vorlen_models/transcript.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

namespace vorlen {

struct MeetingBundle;

// Segment id -> (locale -> translated text).
using SegmentTranslations = QHash<QString, QHash<QString, QString>>;

// True when the bundle's transcript is already in the target language (letter case ignored).
bool activeLocaleIsSource(const MeetingBundle& bundle, const QString& targetLocale);

// The server's single-segment translations with this visit's own laid over them.
SegmentTranslations mergedSegmentTranslations(const MeetingBundle& bundle, const SegmentTranslations& local);

// What the review shows of a bundle under the chosen translation settings. The transcript in
// the target language keeps every segment's id, speaker and times; a segment nobody translated
// keeps its own text. Outside full translated mode, with translations shown, each translated
// segment carries its translation on a line under its own text.
std::optional<Transcript> displayTranscript(const MeetingBundle& bundle, const QString& targetLocale,
                                            bool fullTranslatedMode, const SegmentTranslations& local,
                                            bool showTranslations = false);
std::optional<MeetingSummary> displaySummary(const MeetingBundle& bundle, const QString& targetLocale,
                                             bool fullTranslatedMode);
QString reviewTitle(const MeetingBundle& bundle, const std::optional<MeetingSummary>& summary);
QStringList reviewTopics(const MeetingBundle& bundle, const std::optional<MeetingSummary>& summary);

} // namespace vorlen
