/*
 * Looks up the app's texts in an English or Swedish catalog and fills values into those that have
 * placeholders. Plain accessors are generated from one key list by macros; the handwritten methods
 * fetch a template through t() and pass it to filled(), or to a scanner of its own in
 * transcriptHitName. Each VorlenL10n object only points at a catalog. The display language is one
 * file-wide pointer, set by setL10nLocale() and read by l10n() and l10nLocaleName(), so it should
 * be set before texts are fetched for display.
 */
#include "vorlen_client/l10n/vorlen_l10n.h"

#include "vorlen_client/l10n/l10n_map.h"
#include "vorlen_models/sort_mode.h"

#include <QLocale>
#include <initializer_list>
#include <utility>

using namespace Qt::StringLiterals;

namespace vorlen {
namespace {

using Fill = std::pair<QLatin1String, QString>;

// Placeholders are filled one after another, each over the result of the one before. Every
// occurrence is replaced in a single pass, so a placeholder that a value itself contains stays.
QString filled(QString text, std::initializer_list<Fill> fills)
{
    // Order matters when a value can contain a later placeholder: filling "{a}" with "{b}" and
    // then "{b}" with "x" turns "{a}" into "x". A placeholder missing from the text changes
    // nothing, so a key returned by t() for lack of a text passes through unfilled.
    for (const auto& [placeholder, value] : fills) {
        text.replace(placeholder, value);
    }
    return text;
}

QString number(qint64 value)
{
    return QString::number(value); // plain digits, no grouping
}

// Null until setL10nLocale() runs, which readers treat as English. It points at a catalog and does
// not own it.
const L10nMap* g_currentMap = nullptr;

} // namespace

// Only the language counts, not the country: sv_FI gives Swedish, while nb_NO falls to English.
VorlenL10n VorlenL10n::of(const QLocale& locale)
{
    return VorlenL10n(locale.language() == QLocale::Swedish ? swedishL10nMap() : englishL10nMap());
}

// Keeps the address and copies nothing, so the map must outlive this object and every copy of it.
VorlenL10n::VorlenL10n(const L10nMap& map) : m_map(&map) {}

bool VorlenL10n::isSwedish() const
{
    // Compares addresses, not contents: another map holding the same Swedish texts would answer
    // false. This relies on swedishL10nMap() returning the same object on each call.
    return m_map == &swedishL10nMap();
}

QString VorlenL10n::t(const QString& key) const
{
    if (const QString* text = m_map->find(key)) {
        return *text;
    }
    // Reached when the object's own catalog lacks the key, so a text not yet translated shows in
    // English. For an English object this repeats the failed lookup and finds nothing.
    if (const QString* text = englishL10nMap().find(key)) {
        return *text;
    }
    return key;
}

// The key's spelling serves both as the method name and, through #key, as the lookup string, so
// the two cannot drift apart. A key absent from the catalogs still compiles and shows up as its
// own name at run time.
#define VORLEN_L10N_DEFINE_ACCESSOR(key)                                                                     \
    QString VorlenL10n::key() const                                                                          \
    {                                                                                                        \
        return t(QStringLiteral(#key));                                                                      \
    }
// For keys whose method has a different name: the lookup uses key, callers use accessor.
#define VORLEN_L10N_DEFINE_RENAMED_ACCESSOR(key, accessor)                                                   \
    QString VorlenL10n::accessor() const                                                                     \
    {                                                                                                        \
        return t(QStringLiteral(#key));                                                                      \
    }
// Expands to nothing, because formatted texts need values and get handwritten methods below. The
// header skips the same group, which keeps declarations and definitions in step.
#define VORLEN_L10N_SKIP_FORMATTED(key)
VORLEN_L10N_KEYS(VORLEN_L10N_DEFINE_ACCESSOR, VORLEN_L10N_DEFINE_RENAMED_ACCESSOR, VORLEN_L10N_SKIP_FORMATTED)
#undef VORLEN_L10N_DEFINE_ACCESSOR
#undef VORLEN_L10N_DEFINE_RENAMED_ACCESSOR
#undef VORLEN_L10N_SKIP_FORMATTED

QString VorlenL10n::googleConnected(const std::optional<QString>& email) const
{
    // A missing and an empty e-mail are treated alike, so the sentence never ends up with a blank
    // where the address belongs.
    if (email && !email->isEmpty()) {
        return filled(t(u"googleConnectedWithEmail"_s), {{"{email}"_L1, *email}});
    }
    return t(u"googleConnectedPlain"_s);
}

QString VorlenL10n::planRecordingUsage(qint64 used, qint64 limit) const
{
    return filled(t(u"planRecordingUsage"_s), {{"{used}"_L1, number(used)}, {"{limit}"_L1, number(limit)}});
}

QString VorlenL10n::planAiUsage(qint64 used, qint64 limit) const
{
    return filled(t(u"planAiUsage"_s), {{"{used}"_L1, number(used)}, {"{limit}"_L1, number(limit)}});
}

QString VorlenL10n::planTeamUsage(qint64 used, qint64 limit) const
{
    return filled(t(u"planTeamUsage"_s), {{"{used}"_L1, number(used)}, {"{limit}"_L1, number(limit)}});
}

QString VorlenL10n::foldersCanNestLevels() const
{
    // folderNestingLimit is separate from maxFolderDepth in folder_utils.h. Both are 20 and must
    // change together, or the text would name a limit other than the one folders follow.
    return filled(t(u"foldersCanNestLevels"_s), {{"{depth}"_L1, number(folderNestingLimit)}});
}

QString VorlenL10n::markedAt(const QString& time) const
{
    return filled(t(u"markedAt"_s), {{"{time}"_L1, time}});
}

QString VorlenL10n::meetingEmailed(const QString& email) const
{
    return filled(t(u"meetingEmailed"_s), {{"{email}"_L1, email}});
}

QString VorlenL10n::mailMeetingToMe(const QString& email) const
{
    return filled(t(u"mailMeetingToMe"_s), {{"{email}"_L1, email}});
}

QString VorlenL10n::syncedFilesToDrive(qint64 count) const
{
    return filled(t(u"syncedFilesToDrive"_s), {{"{count}"_L1, number(count)}});
}

QString VorlenL10n::createdCalendarEvents(qint64 count) const
{
    return filled(t(u"createdCalendarEvents"_s), {{"{count}"_L1, number(count)}});
}

QString VorlenL10n::syncedActionsToSheet(qint64 count) const
{
    return filled(t(u"syncedActionsToSheet"_s), {{"{count}"_L1, number(count)}});
}

QString VorlenL10n::updatedMinutesAgo(qint64 count) const
{
    return filled(t(u"updatedMinutesAgo"_s), {{"{count}"_L1, number(count)}});
}

QString VorlenL10n::updatedHoursAgo(qint64 count) const
{
    return filled(t(u"updatedHoursAgo"_s), {{"{count}"_L1, number(count)}});
}

QString VorlenL10n::updatedDaysAgo(qint64 count) const
{
    return filled(t(u"updatedDaysAgo"_s), {{"{count}"_L1, number(count)}});
}

QString VorlenL10n::calendarSyncFailed(const QString& error) const
{
    return filled(t(u"calendarSyncFailed"_s), {{"{error}"_L1, error}});
}

QString VorlenL10n::calendarSyncPartial(qint64 created, const QString& error) const
{
    // The count goes in before the error, so an error text that happens to contain "{created}" is
    // shown as it is. Swapping the two would replace it with the number.
    return filled(t(u"calendarSyncPartial"_s), {{"{created}"_L1, number(created)}, {"{error}"_L1, error}});
}

QString VorlenL10n::translateMeetingTo(const QString& localeName) const
{
    return filled(t(u"translateMeetingTo"_s), {{"{locale}"_L1, localeName}});
}

QString VorlenL10n::translateToFrom(const QString& sourceLanguageName) const
{
    return filled(t(u"translateToFrom"_s), {{"{source}"_L1, sourceLanguageName}});
}

QString VorlenL10n::alreadyInLanguage(const QString& languageName) const
{
    return filled(t(u"alreadyInLanguage"_s), {{"{language}"_L1, languageName}});
}

QString VorlenL10n::meetingNotFinishedDuring(const QString& stage) const
{
    return filled(t(u"meetingNotFinishedDuring"_s), {{"{stage}"_L1, stage}});
}

QString VorlenL10n::microphoneNotAvailable(const QString& name) const
{
    return filled(t(u"microphoneNotAvailable"_s), {{"{name}"_L1, name}});
}

QString VorlenL10n::microphoneStopTimedOut(qint64 seconds) const
{
    return filled(t(u"microphoneStopTimedOut"_s), {{"{seconds}"_L1, QString::number(seconds)}});
}

QString VorlenL10n::recordingFinishTimedOut(qint64 seconds) const
{
    return filled(t(u"recordingFinishTimedOut"_s), {{"{seconds}"_L1, QString::number(seconds)}});
}

QString VorlenL10n::notifyMeetingReady(const QString& title) const
{
    return filled(t(u"notifyMeetingReady"_s), {{"{title}"_L1, title}});
}

QString VorlenL10n::notifyMeetingFailed(const QString& title) const
{
    return filled(t(u"notifyMeetingFailed"_s), {{"{title}"_L1, title}});
}

QString VorlenL10n::translateSourceLabel(const QString& language) const
{
    return filled(t(u"translateSourceLabel"_s), {{"{language}"_L1, language}});
}

QString VorlenL10n::meetingCount(qint64 count) const
{
    // Only exactly 1 takes the singular text; 0, 2 and 21 all take the other form.
    if (count == 1)
        return t(u"meetingCountOne"_s);
    return filled(t(u"meetingCountOther"_s), {{"{count}"_L1, number(count)}});
}

QString VorlenL10n::stageProgress(const QString& stage, int percent) const
{
    return filled(t(u"stageProgress"_s), {{"{stage}"_L1, stage}, {"{percent}"_L1, number(percent)}});
}

QString VorlenL10n::folderActionsFor(const QString& folderName) const
{
    return filled(t(u"folderActionsFor"_s), {{"{folder}"_L1, folderName}});
}

QString VorlenL10n::meetingAudioSwitchedTo(const QString& device) const
{
    return filled(t(u"meetingAudioSwitchedTo"_s), {{"{device}"_L1, device}});
}

QString VorlenL10n::microphoneSwitchedTo(const QString& device) const
{
    return filled(t(u"microphoneSwitchedTo"_s), {{"{device}"_L1, device}});
}

QString VorlenL10n::soundServerRestartedGap(qint64 gapMs) const
{
    // Dividing by 1000.0 keeps the fraction that integer division would drop. The display language
    // decides the decimal mark: 1500 ms gives "1.5" in English and "1,5" in Swedish.
    const QString seconds = QLocale(l10nLocaleName()).toString(double(gapMs) / 1000.0, 'f', 1);
    return filled(t(u"soundServerRestartedGap"_s), {{"{seconds}"_L1, seconds}});
}

QString VorlenL10n::sortModeLabel(SortMode mode) const
{
    // Without a default case, compilers that check enum switches can warn when a new SortMode has
    // no label here.
    switch (mode) {
    case SortMode::date:
        return sortDate();
    case SortMode::name:
        return sortName();
    case SortMode::folder:
        return sortFolder();
    case SortMode::duration:
        return sortDuration();
    case SortMode::language:
        return sortLanguage();
    case SortMode::updated:
        return sortUpdated();
    case SortMode::topic:
        return sortTopic();
    }
    // Reached only by a value that matches no case, such as a number cast to SortMode; it gets the
    // date label.
    return sortDate();
}

/* call detection */
QString VorlenL10n::callPromptBody(const QString& application) const
{
    return filled(t(u"callPromptBody"_s), {{"{app}"_L1, application}});
}

QString VorlenL10n::callEndedBody(const QString& application) const
{
    return filled(t(u"callEndedBody"_s), {{"{app}"_L1, application}});
}

QString VorlenL10n::callEndedAutoStopBody(const QString& application, qint64 seconds) const
{
    return filled(t(u"callEndedAutoStopBody"_s),
                  {{"{app}"_L1, application}, {"{seconds}"_L1, number(seconds)}});
}

QString VorlenL10n::callSilenceBody(qint64 minutes) const
{
    return filled(t(u"callSilenceBody"_s), {{"{minutes}"_L1, number(minutes)}});
}

VorlenL10n l10n()
{
    // The result keeps the catalog current at this moment. An object stored across a language
    // change goes on giving the old language, so call this again for fresh texts.
    return VorlenL10n(g_currentMap ? *g_currentMap : englishL10nMap());
}

QString VorlenL10n::transcriptIndexProgress(qint64 indexed, qint64 total) const
{
    return filled(t(u"transcriptIndexProgress"_s),
                  {{"{indexed}"_L1, QString::number(indexed)}, {"{total}"_L1, QString::number(total)}});
}

QString VorlenL10n::hitInNote(const QString& time) const
{
    return filled(t(u"hitInNote"_s), {{"{time}"_L1, time}});
}

QString VorlenL10n::transcriptHitName(const QString& meeting, const QString& place, const QString& time,
                                      const QString& text) const
{
    // One pass over the template, so that braces in the free texts are never taken for
    // placeholders.
    const std::pair<QLatin1StringView, const QString*> fills[] = {
        {"{meeting}"_L1, &meeting}, {"{place}"_L1, &place}, {"{time}"_L1, &time}, {"{text}"_L1, &text}};
    const QString pattern = t(u"transcriptHitName"_s);
    QString name;
    // Every round moves forward, by a whole placeholder or by one character, so the loop ends.
    // With the template "{meeting}: {text}", a meeting named "{text}" and the words "hi", the
    // result is "{text}: hi"; filled() would give "hi: hi".
    for (qsizetype at = 0; at < pattern.size();) {
        bool replaced = false;
        for (const auto& [key, value] : fills) {
            if (QStringView(pattern).mid(at).startsWith(key)) {
                name += *value;
                // Skips the placeholder in the template only. The inserted value is already in
                // name and is not scanned again.
                at += key.size();
                replaced = true;
                break;
            }
        }
        // Ordinary characters, and braces that start no known placeholder, are copied unchanged.
        if (!replaced)
            name += pattern.at(at++);
    }
    return name;
}

QString l10nLocaleName()
{
    // A null pointer differs from the Swedish catalog's address, so the answer before any language
    // is set is "en", matching l10n().
    return g_currentMap == &swedishL10nMap() ? QStringLiteral("sv") : QStringLiteral("en");
}

void setL10nLocale(const QLocale& locale)
{
    // Any language but Swedish selects English. Nothing is notified here: texts already fetched
    // stay as they are until their users ask again.
    g_currentMap = locale.language() == QLocale::Swedish ? &swedishL10nMap() : &englishL10nMap();
}

} // namespace vorlen
