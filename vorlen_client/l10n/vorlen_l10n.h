#pragma once

#include "vorlen_client/l10n/l10n_keys.h"

#include <QString>
#include <QtGlobal>
#include <optional>

class QLocale;

namespace vorlen {

class L10nMap;
enum class SortMode;

// The app's texts in one language. Lookups fall back to English, then to the key itself,
// so a screen never shows nothing.
class VorlenL10n
{
public:
    // Folder nesting limit named by foldersCanNestLevels.
    static constexpr int folderNestingLimit = 20;

    // Swedish exactly when the locale's language is Swedish; English otherwise.
    static VorlenL10n of(const QLocale& locale);

    explicit VorlenL10n(const L10nMap& map);

    bool isSwedish() const;
    QString t(const QString& key) const;

#define VORLEN_L10N_DECLARE_ACCESSOR(key) QString key() const;
#define VORLEN_L10N_DECLARE_RENAMED_ACCESSOR(key, accessor) QString accessor() const;
#define VORLEN_L10N_SKIP_FORMATTED(key)
    VORLEN_L10N_KEYS(VORLEN_L10N_DECLARE_ACCESSOR, VORLEN_L10N_DECLARE_RENAMED_ACCESSOR,
                     VORLEN_L10N_SKIP_FORMATTED)
#undef VORLEN_L10N_DECLARE_ACCESSOR
#undef VORLEN_L10N_DECLARE_RENAMED_ACCESSOR
#undef VORLEN_L10N_SKIP_FORMATTED

    // googleConnectedWithEmail for a non-empty e-mail, googleConnectedPlain otherwise.
    QString googleConnected(const std::optional<QString>& email) const;
    QString planRecordingUsage(qint64 used, qint64 limit) const;
    QString planAiUsage(qint64 used, qint64 limit) const;
    QString planTeamUsage(qint64 used, qint64 limit) const;
    QString foldersCanNestLevels() const;
    QString markedAt(const QString& time) const;
    QString meetingEmailed(const QString& email) const;
    QString mailMeetingToMe(const QString& email) const;
    QString syncedFilesToDrive(qint64 count) const;
    QString createdCalendarEvents(qint64 count) const;
    QString syncedActionsToSheet(qint64 count) const;
    QString updatedMinutesAgo(qint64 count) const;
    QString updatedHoursAgo(qint64 count) const;
    QString updatedDaysAgo(qint64 count) const;
    QString calendarSyncFailed(const QString& error) const;
    QString calendarSyncPartial(qint64 created, const QString& error) const;
    QString translateMeetingTo(const QString& localeName) const;
    QString translateToFrom(const QString& sourceLanguageName) const;
    QString alreadyInLanguage(const QString& languageName) const;
    QString notifyMeetingReady(const QString& title) const;
    QString meetingNotFinishedDuring(const QString& stage) const;
    QString microphoneNotAvailable(const QString& name) const;
    QString microphoneStopTimedOut(qint64 seconds) const;
    QString recordingFinishTimedOut(qint64 seconds) const;
    QString notifyMeetingFailed(const QString& title) const;
    // The name of a folder's menu button for assistive technology.
    QString folderActionsFor(const QString& folderName) const;
    QString sortModeLabel(SortMode mode) const;
    // "Source: " and the transcript's language.
    QString translateSourceLabel(const QString& language) const;
    // The home list's count: one meeting, or any other number of them.
    QString meetingCount(qint64 count) const;
    // A stage's status text with how far it has come, in percent.
    QString stageProgress(const QString& stage, int percent) const;
    // "Indexed 12 of 40 meetings".
    QString transcriptIndexProgress(qint64 indexed, qint64 total) const;
    QString hitInNote(const QString& time) const;
    // A transcript hit for assistive technology: the meeting, where in it, when, and the words.
    QString transcriptHitName(const QString& meeting, const QString& place, const QString& time,
                              const QString& text) const;
    /* call detection */
    QString callPromptBody(const QString& application) const;
    QString callEndedBody(const QString& application) const;
    QString callEndedAutoStopBody(const QString& application, qint64 seconds) const;
    QString callSilenceBody(qint64 minutes) const;

    /* recording through device changes */
    QString meetingAudioSwitchedTo(const QString& device) const;
    QString microphoneSwitchedTo(const QString& device) const;
    // The gap in seconds, with one decimal in the display language.
    QString soundServerRestartedGap(qint64 gapMs) const;

private:
    const L10nMap* m_map;
};

// The catalog of the app's current display language (English until told otherwise).
VorlenL10n l10n();
// The display language as its code ("en", "sv"), for texts formatted outside the catalog.
QString l10nLocaleName();
// Called by whoever owns the display-language setting.
void setL10nLocale(const QLocale& locale);

} // namespace vorlen
