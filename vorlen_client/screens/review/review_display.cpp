/*
 * Works out which transcript, summary, title and topics a review shows, given the target locale
 * and the translation settings. The functions keep no state and leave the bundle as it is. Each
 * falls back to the source content where a translation or summary is missing, so a partly
 * translated meeting still shows in full.
 */
#include "vorlen_client/screens/review/review_display.h"

#include "vorlen_models/meeting_bundle.h"

namespace vorlen {

namespace {

bool showsTranslation(const MeetingBundle& bundle, const QString& targetLocale, bool fullTranslatedMode)
{
    return fullTranslatedMode && !activeLocaleIsSource(bundle, targetLocale);
}

} // namespace

bool activeLocaleIsSource(const MeetingBundle& bundle, const QString& targetLocale)
{
    // Case is ignored but the whole tag must match: "EN" equals "en", while "en" and "en-US" count
    // as different. Without a transcript the answer is false.
    return bundle.transcript && bundle.transcript->language.toLower() == targetLocale.toLower();
}

SegmentTranslations mergedSegmentTranslations(const MeetingBundle& bundle, const SegmentTranslations& local)
{
    SegmentTranslations merged;
    for (const auto& [segmentId, byLocale] : bundle.segmentTranslationsByLocale) {
        QHash<QString, QString>& target = merged[segmentId];
        for (const auto& [locale, text] : byLocale)
            target.insert(locale, text);
    }
    // Local entries go in second, so they win for the same segment and locale and leave the others
    // alone. With {de: A, fr: B} in the bundle and {de: C} here, the result is {de: C, fr: B}.
    for (auto segment = local.cbegin(); segment != local.cend(); ++segment) {
        QHash<QString, QString>& target = merged[segment.key()];
        for (auto entry = segment.value().cbegin(); entry != segment.value().cend(); ++entry)
            target.insert(entry.key(), entry.value());
    }
    return merged;
}

std::optional<Transcript> displayTranscript(const MeetingBundle& bundle, const QString& targetLocale,
                                            bool fullTranslatedMode, const SegmentTranslations& local,
                                            bool showTranslations)
{
    if (!bundle.transcript)
        return std::nullopt;
    // At most one of the two is true: full replaces the text, beside adds to it. With neither, the
    // transcript is returned as it is.
    const bool full = showsTranslation(bundle, targetLocale, fullTranslatedMode);
    const bool beside =
        !fullTranslatedMode && showTranslations && !activeLocaleIsSource(bundle, targetLocale);
    if (!full && !beside)
        return bundle.transcript;

    const SegmentTranslations segmentTexts = mergedSegmentTranslations(bundle, local);
    const QHash<QString, QString> translated = bundle.translationBySegmentId();
    // A merged text for exactly this locale comes first, then the bundle's own translation of the
    // segment.
    auto translationOf = [&](const TranscriptSegment& segment) -> std::optional<QString> {
        const auto own = segmentTexts.constFind(segment.id);
        if (own != segmentTexts.cend() && own->contains(targetLocale))
            return own->value(targetLocale);
        if (const auto server = translated.constFind(segment.id); server != translated.cend())
            return *server;
        return std::nullopt;
    };

    Transcript shown;
    // A full translation starts from an empty transcript and carries the target locale as its
    // language. The other case copies everything, source language included, and refills only the
    // segments.
    if (full) {
        shown.speakers = bundle.transcript->speakers;
        shown.durationMs = bundle.transcript->durationMs;
        shown.language = targetLocale;
    } else {
        shown = *bundle.transcript;
        shown.segments.clear();
    }
    shown.segments.reserve(bundle.transcript->segments.size());
    // Taken by value, because the text is changed and the bundle must stay untouched. A segment
    // without a translation keeps its source text.
    for (TranscriptSegment segment : bundle.transcript->segments) {
        if (const std::optional<QString> translation = translationOf(segment)) {
            // Beside the text: the translation on a line of its own under it.
            segment.text = full ? *translation : segment.text + QChar(QChar::LineSeparator) + *translation;
        }
        shown.segments.append(std::move(segment));
    }
    return shown;
}

std::optional<MeetingSummary> displaySummary(const MeetingBundle& bundle, const QString& targetLocale,
                                             bool fullTranslatedMode)
{
    // Until a translated summary exists, the source one is shown even in full translated mode.
    if (showsTranslation(bundle, targetLocale, fullTranslatedMode) && bundle.translatedSummary)
        return bundle.translatedSummary->summary;
    return bundle.summary;
}

QString reviewTitle(const MeetingBundle& bundle, const std::optional<MeetingSummary>& summary)
{
    // An empty title counts as missing, so the meeting's display name stands in.
    return summary && !summary->title.isEmpty() ? summary->title : bundle.meeting.displayName;
}

QStringList reviewTopics(const MeetingBundle& bundle, const std::optional<MeetingSummary>& summary)
{
    return summary && !summary->topics.isEmpty() ? summary->topics : bundle.meeting.categoryTopics;
}

} // namespace vorlen
