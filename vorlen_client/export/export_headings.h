/*
 * Keeps the fixed wording of an export as plain strings, so that code building the outline needs
 * no translation catalogue. A default-constructed value is complete and in English; fromCatalog
 * replaces the wording with that of the given texts.
 */
#pragma once

#include <QString>

namespace vorlen {

class VorlenL10n;

// The words an export writes around the meeting's own text, in the app's language.
struct ExportHeadings
{
    QString date = QStringLiteral("Date");
    QString duration = QStringLiteral("Duration");
    QString language = QStringLiteral("Language");
    QString participants = QStringLiteral("Participants");
    QString summary = QStringLiteral("Summary");
    QString keyPoints = QStringLiteral("Key points");
    QString decisions = QStringLiteral("Decisions");
    QString actionItems = QStringLiteral("Action Items");
    QString followUps = QStringLiteral("Follow-ups");
    QString transcript = QStringLiteral("Transcript");
    QString translatedInto = QStringLiteral("Translated into");
    QString noSummary = QStringLiteral("No summary yet.");
    QString noTranscript = QStringLiteral("No transcript yet.");
    // Stands in as the title when the meeting's own is empty or only white space.
    QString untitled = QStringLiteral("Untitled meeting");

    static ExportHeadings fromCatalog(const VorlenL10n& texts);
};

} // namespace vorlen
