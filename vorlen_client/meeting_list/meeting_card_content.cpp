/*
 * Decides what a meeting card says and in which colors, leaving the placing to the painters. The
 * facts lines gather texts from the meeting formatters and join those that are not empty; the chip
 * list combines the status with the first topics. The folder name is looked up separately with
 * folderName and passed in, so these functions need no folder index.
 */
#include "vorlen_client/meeting_list/meeting_card_content.h"

#include "vorlen_client/l10n/vorlen_l10n.h"
#include "vorlen_client/library/meeting_formatters.h"
#include "vorlen_client/theme/vorlen_colors.h"
#include "vorlen_models/meeting.h"

#include <QDateTime>
#include <QStringList>

namespace vorlen {

namespace {

const QString kSeparator = QStringLiteral(" · ");

QString joinFacts(const QStringList& parts)
{
    // Empty parts are dropped first so that no separator is doubled: "a", "", "b" gives "a · b".
    QStringList present;
    for (const QString& part : parts) {
        if (!part.isEmpty())
            present.append(part);
    }
    return present.join(kSeparator);
}

QString shownFolder(const std::optional<QString>& folder, bool showFolderName)
{
    // An empty string stands for no folder, which joinFacts then leaves out.
    return showFolderName && folder ? *folder : QString();
}

} // namespace

std::optional<QString> summaryTitle(const Meeting& meeting)
{
    const QString title = meeting.title.trimmed();
    // Both sides are trimmed, but the comparison heeds case: "Budget" and "budget" count as
    // different.
    if (title.isEmpty() || title == meeting.displayName.trimmed())
        return std::nullopt;
    // Lower-cased only for the placeholder test; the title is returned with its own capitals.
    const QString lower = title.toLower();
    if (lower == u"untitled meeting" || lower == u"namnlöst möte")
        return std::nullopt;
    return title;
}

QColor statusChipColor(MeetingStatus status, const VorlenColors& colors)
{
    switch (status) {
    case MeetingStatus::processing:
        return colors.surface();
    case MeetingStatus::ready:
        return colors.accentSoft();
    case MeetingStatus::recording:
    case MeetingStatus::error:
        break;
    }
    // Recording and error share a faint danger color. The alpha is scaled, not set, so an opaque
    // color ends at 0.12 and a half transparent one at 0.06.
    QColor faint = colors.danger();
    faint.setAlphaF(faint.alphaF() * 0.12f);
    return faint;
}

std::optional<QString> folderName(const Meeting& meeting, const FolderIndex& folders)
{
    if (!meeting.folderId)
        return std::nullopt;
    const auto found = folders.constFind(*meeting.folderId);
    if (found == folders.cend())
        return std::nullopt;
    return found->name;
}

QString meetingListFacts(const Meeting& meeting, const std::optional<QString>& folder, bool showFolderName,
                         const VorlenL10n& texts, const QDateTime& now)
{
    // A meeting without a duration still contributes "—", because only empty texts are skipped.
    return joinFacts({formatMeetingDateTime(meeting.start, texts, now),
                      formatMeetingDuration(meeting.durationMs),
                      formatMeetingLanguage(meeting.language, texts), shownFolder(folder, showFolderName),
                      formatMeetingUpdated(meeting.updatedAt, texts, now)});
}

QString meetingGridFacts(const Meeting& meeting, const std::optional<QString>& folder, bool showFolderName,
                         const VorlenL10n& texts, const QDateTime& now)
{
    return joinFacts({formatMeetingDateTime(meeting.start, texts, now),
                      formatMeetingLanguage(meeting.language, texts), shownFolder(folder, showFolderName)});
}

QList<MeetingChip> meetingMetaChipList(const Meeting& meeting, bool compact, const VorlenColors& colors,
                                       const VorlenL10n& texts)
{
    QList<MeetingChip> chips;
    if (meeting.status != MeetingStatus::ready) {
        const QColor label =
            meeting.status == MeetingStatus::processing ? colors.textMuted() : colors.danger();
        chips.append(MeetingChip(meetingStatusLabel(meeting.status, texts),
                                 statusChipColor(meeting.status, colors), label));
    }
    const int topics = compact ? compactTopicChips : fullTopicChips;
    // mid stops at the end of the list, so three topics give two chips in the compact form and
    // three in the full one.
    for (const QString& topic : meeting.categoryTopics.mid(0, topics))
        chips.append(MeetingChip(topic, colors.surface(), colors.textPrimary()));
    return chips;
}

bool listCardShowsChips(const Meeting& meeting)
{
    // Must agree with meetingMetaChipList: it is false exactly when that list would be empty, for
    // a ready meeting without topics.
    return !meeting.categoryTopics.isEmpty() || meeting.status != MeetingStatus::ready;
}

} // namespace vorlen
