/*
 * Copies the export wording out of the translation catalogue into a plain struct. The result is a
 * snapshot: after a change of language it must be made again.
 */
#include "vorlen_client/export/export_headings.h"

#include "vorlen_client/l10n/vorlen_l10n.h"

namespace vorlen {

ExportHeadings ExportHeadings::fromCatalog(const VorlenL10n& texts)
{
    ExportHeadings headings;
    // Every field of the struct is assigned below; one left out would silently keep its English
    // default.
    headings.date = texts.exportDateHeading();
    headings.duration = texts.exportDurationHeading();
    headings.language = texts.exportLanguageHeading();
    headings.participants = texts.participants();
    headings.summary = texts.summary();
    headings.keyPoints = texts.keyPoints();
    headings.decisions = texts.decisions();
    headings.actionItems = texts.actionItems();
    headings.followUps = texts.exportFollowUpsHeading();
    headings.transcript = texts.transcript();
    headings.translatedInto = texts.exportTranslatedInto();
    headings.noSummary = texts.exportNoSummary();
    headings.noTranscript = texts.exportNoTranscript();
    headings.untitled = texts.untitledMeeting();
    return headings;
}

} // namespace vorlen
