/*
 * Checks the English and Swedish texts, the lookup behind them and the methods that fill in
 * values. A locale selects a language map; an accessor looks up its key there, falls back to
 * English and then to the key itself, and replaces placeholders in braces. The catalog tests
 * compare both maps key by key, the lookup tests use a small incomplete map, and the formatting
 * tests run a table of calls against complete sentences. The last tests cover the current language
 * behind l10n() and the delegate.
 */
#include "vorlen_client/l10n/l10n_catalog_order.h"
#include "vorlen_client/l10n/l10n_map.h"
#include "vorlen_client/l10n/vorlen_l10n.h"
#include "vorlen_client/l10n/vorlen_l10n_delegate.h"
#include "vorlen_models/sort_mode.h"

#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <functional>
#include <gtest/gtest.h>

namespace vorlen {
namespace {

// Collects the placeholders with their braces. As a set it ignores order and repetition: "{locale}
// / {locale}" gives the single entry "{locale}", so a translation may move or repeat a
// placeholder.
QSet<QString> placeholdersOf(const QString& text)
{
    // Static, so the pattern is compiled once and not for each text. It accepts ASCII letters
    // only, so a name with a digit or underscore would go unnoticed here.
    static const QRegularExpression placeholder(QStringLiteral("\\{[A-Za-z]+\\}"));
    QSet<QString> found;
    for (const auto& match : placeholder.globalMatch(text)) {
        found.insert(match.captured());
    }
    return found;
}

TEST(L10nCatalog, BothLanguagesHaveEveryKeyOnceInOrderWithTheSamePlaceholders)
{
    const L10nMap& en = englishL10nMap();
    const L10nMap& sv = swedishL10nMap();
    // The cast avoids comparing a signed size with an unsigned count. A wrong count ends the test
    // here, before the contents are compared.
    ASSERT_EQ(std::size_t(en.keys().size()), l10n_detail::kCatalogKeyCount);
    // Compares the lists element by element, so a key that is absent, extra or out of place in one
    // language fails.
    EXPECT_EQ(en.keys(), sv.keys());
    // A set drops repeated keys, so it is smaller than the list when one occurs twice.
    EXPECT_EQ(QSet<QString>(en.keys().begin(), en.keys().end()).size(), en.keys().size())
        << "a key occurs twice";
    EXPECT_EQ(en.keys().first(), QStringLiteral("account"));
    // Ties the end of the map to the end of the key table, so the two cannot drift apart there.
    EXPECT_EQ(en.keys().last(),
              QString::fromLatin1(l10n_detail::kCatalogKeys[l10n_detail::kCatalogKeyCount - 1]));

    for (const QString& key : en.keys()) {
        const QString english = *en.find(key);
        const QString swedish = *sv.find(key);
        EXPECT_FALSE(english.trimmed().isEmpty()) << key.toStdString();
        EXPECT_FALSE(swedish.trimmed().isEmpty()) << key.toStdString();
        // A placeholder lost or misspelt in one language would lose its value or show raw braces
        // to the user.
        EXPECT_EQ(placeholdersOf(english), placeholdersOf(swedish)) << key.toStdString();
    }
}

TEST(L10nCatalog, KeepsTypographicEllipsisAndFullStopsAsWritten)
{
    const VorlenL10n en = VorlenL10n::of(QLocale(QLocale::English));
    EXPECT_EQ(en.checkingGoogleStatus(), QStringLiteral("Checking Google status\u2026"));
    EXPECT_EQ(en.checkingMicrophone(), QStringLiteral("Checking microphone\u2026"));
    EXPECT_EQ(en.translateTo(), QStringLiteral("Translate to\u2026"));
    EXPECT_EQ(en.searchMeetingsExtended(), QStringLiteral("Search meetings, transcripts, or ask Vorlen..."));
    EXPECT_EQ(VorlenL10n::of(QLocale(QLocale::Swedish)).searchMeetingsExtended(),
              QStringLiteral("S\u00f6k m\u00f6ten, transkript eller fr\u00e5ga Vorlen..."));
}

TEST(L10nCatalog, AccessorsReadTheirOwnKeys)
{
    const VorlenL10n en = VorlenL10n::of(QLocale(QLocale::English));
    const VorlenL10n sv = VorlenL10n::of(QLocale(QLocale::Swedish));
    EXPECT_EQ(en.account(), QStringLiteral("Account"));
    EXPECT_EQ(en.untitledMeeting(), QStringLiteral("Untitled meeting"));
    EXPECT_EQ(en.deleteLabel(), QStringLiteral("Delete"));
    // The key is "delete", a C++ keyword that cannot name a method, so the accessor's name differs
    // from its key. This checks that the two still meet.
    EXPECT_EQ(sv.deleteLabel(), sv.t(QStringLiteral("delete")));
    EXPECT_EQ(sv.cancel(), QStringLiteral("Avbryt"));
    EXPECT_EQ(sv.meetingStatusError(), QStringLiteral("Misslyckades"));
    EXPECT_EQ(sv.assistantLabel(), QStringLiteral("vorlen"));
}

// A locale name and whether it should select Swedish.
struct LocaleCase
{
    const char* name;
    bool swedish;
};

class L10nOfLocale : public ::testing::TestWithParam<LocaleCase>
{};

// The language alone decides, so Swedish in Finland counts as well. Norwegian and Danish get
// English in spite of being close to Swedish, and so does the C locale.
TEST_P(L10nOfLocale, ChoosesSwedishExactlyForTheSwedishLanguage)
{
    const VorlenL10n l10n = VorlenL10n::of(QLocale(QString::fromLatin1(GetParam().name)));
    EXPECT_EQ(l10n.isSwedish(), GetParam().swedish);
    EXPECT_EQ(l10n.cancel(), GetParam().swedish ? QStringLiteral("Avbryt") : QStringLiteral("Cancel"));
}

INSTANTIATE_TEST_SUITE_P(Locales, L10nOfLocale,
                         ::testing::Values(LocaleCase{"sv_SE", true}, LocaleCase{"sv", true},
                                           LocaleCase{"sv_FI", true}, LocaleCase{"nb", false},
                                           LocaleCase{"da", false}, LocaleCase{"de", false},
                                           LocaleCase{"en_US", false}, LocaleCase{"C", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A language map that lacks most keys, as a partial translation would.
const L10nEntry kPartial[] = {
    {"account", "Kontot"},
    {"markedAt", "Markering"},                     // leaves its placeholder out
    {"translateMeetingTo", "{locale} / {locale}"}, // uses it twice
};

// Takes the three steps in turn: "account" is in the partial map, "cancel" is only in the English
// one, and "noSuchKey" is in neither and comes back as it is.
TEST(L10nLookup, FallsBackToEnglishThenToTheKey)
{
    static const L10nMap partial(kPartial);
    const VorlenL10n l10n(partial);
    EXPECT_EQ(l10n.account(), QStringLiteral("Kontot"));
    EXPECT_EQ(l10n.cancel(), QStringLiteral("Cancel"));
    EXPECT_EQ(l10n.t(QStringLiteral("noSuchKey")), QStringLiteral("noSuchKey"));
    EXPECT_EQ(VorlenL10n::of(QLocale(QLocale::Swedish)).t(QStringLiteral("noSuchKey")),
              QStringLiteral("noSuchKey"));
    // An empty key goes through the same steps and also returns itself.
    EXPECT_EQ(l10n.t(QString()), QString());
}

TEST(L10nLookup, FillsEveryOccurrenceAndLeavesATextWithoutThePlaceholderAlone)
{
    static const L10nMap partial(kPartial);
    const VorlenL10n l10n(partial);
    // The entry holds {locale} twice and both are replaced.
    EXPECT_EQ(l10n.translateMeetingTo(QStringLiteral("Deutsch")), QStringLiteral("Deutsch / Deutsch"));
    // With no placeholder in the text, the time has nowhere to go and is dropped; it is not
    // appended.
    EXPECT_EQ(l10n.markedAt(QStringLiteral("1:05")), QStringLiteral("Markering"));
    // The partial map has no such entry, so the English text is used, and its placeholders are
    // filled just the same.
    EXPECT_EQ(l10n.planAiUsage(1, 2), QStringLiteral("AI requests: 1 / 2"));
}

// One call and the sentence it should give. The name serves as the test's name and the flag picks
// the language.
struct FormatCase
{
    const char* name;
    bool swedish;
    // Each lambda has a type of its own; std::function lets them share one table. Their auto&
    // parameter becomes a const VorlenL10n&, so only const methods can be called.
    std::function<QString(const VorlenL10n&)> format;
    QString expected;
};

// GoogleTest finds this by the type's namespace and prints the name when a case fails; without it
// the report would show the object's raw bytes.
void PrintTo(const FormatCase& c, std::ostream* os)
{
    *os << c.name;
}

class L10nFormatting : public ::testing::TestWithParam<FormatCase>
{};

TEST_P(L10nFormatting, FillsThePlaceholders)
{
    // Builds the texts from the case's own language and leaves the language behind l10n()
    // untouched.
    const VorlenL10n l10n = VorlenL10n::of(QLocale(GetParam().swedish ? QLocale::Swedish : QLocale::English));
    EXPECT_EQ(GetParam().format(l10n), GetParam().expected);
}

// The expected texts contain letters such as ö and å directly, so their bytes have to be read as
// UTF-8.
QString u(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// Besides plain filling, the cases fix some rules. An absent and an empty address both leave out
// the parentheses. Numbers get no thousands separator: 1234567 stays as it is. Zero is written
// like other counts. Inserted values are not searched again: with the error text "{created}" and
// the count 2, the sentence ends in "{created}"; filling the error first and the count afterwards
// would turn that ending into 2. Names must be unique, since they become test names.
INSTANTIATE_TEST_SUITE_P(
    Methods, L10nFormatting,
    ::testing::Values(
        FormatCase{"GoogleNoEmail", false, [](auto& l) { return l.googleConnected(std::nullopt); },
                   u("Google connected")},
        FormatCase{"GoogleEmptyEmail", false, [](auto& l) { return l.googleConnected(QString()); },
                   u("Google connected")},
        FormatCase{"GoogleEmail", false, [](auto& l) { return l.googleConnected(u("ann@example.com")); },
                   u("Google connected (ann@example.com)")},
        FormatCase{"GoogleEmailSv", true, [](auto& l) { return l.googleConnected(u("ann@example.com")); },
                   u("Google ansluten (ann@example.com)")},
        FormatCase{"GoogleNoEmailSv", true, [](auto& l) { return l.googleConnected(std::nullopt); },
                   u("Google ansluten")},
        FormatCase{"RecordingUsage", false, [](auto& l) { return l.planRecordingUsage(12, 300); },
                   u("Recording: 12 / 300 min")},
        FormatCase{"RecordingUsageSv", true, [](auto& l) { return l.planRecordingUsage(12, 300); },
                   u("Inspelning: 12 / 300 min")},
        FormatCase{"AiUsage", false, [](auto& l) { return l.planAiUsage(3, 100); },
                   u("AI requests: 3 / 100")},
        FormatCase{"AiUsageSv", true, [](auto& l) { return l.planAiUsage(3, 100); },
                   u("AI-förfrågningar: 3 / 100")},
        FormatCase{"TeamUsageWithoutGrouping", false, [](auto& l) { return l.planTeamUsage(1234567, 10000); },
                   u("Team members: 1234567 / 10000")},
        FormatCase{"TeamUsageSv", true, [](auto& l) { return l.planTeamUsage(2, 5); },
                   u("Teammedlemmar: 2 / 5")},
        FormatCase{"NestLevels", false, [](auto& l) { return l.foldersCanNestLevels(); },
                   u("Folders can nest up to 20 levels")},
        FormatCase{"NestLevelsSv", true, [](auto& l) { return l.foldersCanNestLevels(); },
                   u("Mappar kan nästlas upp till 20 nivåer")},
        FormatCase{"MarkedAt", false, [](auto& l) { return l.markedAt(u("12:05")); }, u("Marked at 12:05")},
        FormatCase{"MarkedAtSv", true, [](auto& l) { return l.markedAt(u("12:05")); },
                   u("Markerat vid 12:05")},
        FormatCase{"MeetingEmailed", false, [](auto& l) { return l.meetingEmailed(u("a@b.se")); },
                   u("Meeting emailed to a@b.se")},
        FormatCase{"MailMeetingToMeSv", true, [](auto& l) { return l.mailMeetingToMe(u("a@b.se")); },
                   u("Mejla mötet till mig (a@b.se)")},
        FormatCase{"SyncedFiles", false, [](auto& l) { return l.syncedFilesToDrive(3); },
                   u("Synced 3 file(s) to Drive")},
        FormatCase{"CreatedEventsSv", true, [](auto& l) { return l.createdCalendarEvents(0); },
                   u("Skapade 0 kalenderhändelse(r).")},
        FormatCase{"SyncedActions", false, [](auto& l) { return l.syncedActionsToSheet(2); },
                   u("Synced 2 action(s) to Google Sheet")},
        FormatCase{"MinutesAgoSv", true, [](auto& l) { return l.updatedMinutesAgo(5); },
                   u("Uppdaterad 5 min sedan")},
        FormatCase{"MinutesAgo", false, [](auto& l) { return l.updatedMinutesAgo(5); }, u("Updated 5m ago")},
        FormatCase{"HoursAgo", false, [](auto& l) { return l.updatedHoursAgo(23); }, u("Updated 23h ago")},
        FormatCase{"DaysAgoSv", true, [](auto& l) { return l.updatedDaysAgo(6); }, u("Uppdaterad 6 d sedan")},
        FormatCase{"SyncFailed", false, [](auto& l) { return l.calendarSyncFailed(u("quota")); },
                   u("Could not create calendar event: quota")},
        FormatCase{"SyncFailedValueHoldsPlaceholder", false,
                   [](auto& l) { return l.calendarSyncFailed(u("bad {error}")); },
                   u("Could not create calendar event: bad {error}")},
        FormatCase{"SyncPartial", false, [](auto& l) { return l.calendarSyncPartial(2, u("quota")); },
                   u("Created 2, but one failed: quota")},
        FormatCase{"SyncPartialErrorHoldsPlaceholder", false,
                   [](auto& l) { return l.calendarSyncPartial(2, u("{created}")); },
                   u("Created 2, but one failed: {created}")},
        FormatCase{"SyncPartialSv", true, [](auto& l) { return l.calendarSyncPartial(1, u("fel")); },
                   u("Skapade 1, men en misslyckades: fel")},
        FormatCase{"TranslateMeetingToSv", true, [](auto& l) { return l.translateMeetingTo(u("Tyska")); },
                   u("Översätt till Tyska")},
        FormatCase{"TranslateToFrom", false, [](auto& l) { return l.translateToFrom(u("English")); },
                   u("Translate to… (from English)")},
        FormatCase{"AlreadyInLanguage", false, [](auto& l) { return l.alreadyInLanguage(u("German")); },
                   u("Phrase is already in German")},
        FormatCase{"SortByDate", false, [](auto& l) { return l.sortModeLabel(SortMode::date); },
                   u("Newest first")},
        FormatCase{"SortByUpdated", false, [](auto& l) { return l.sortModeLabel(SortMode::updated); },
                   u("Recently updated")},
        FormatCase{"SortByTopic", false, [](auto& l) { return l.sortModeLabel(SortMode::topic); },
                   u("Topic")},
        FormatCase{"SortByDurationSv", true, [](auto& l) { return l.sortModeLabel(SortMode::duration); },
                   u("Längd")},
        FormatCase{"SortByFolderSv", true, [](auto& l) { return l.sortModeLabel(SortMode::folder); },
                   u("Mapp")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(L10nSortModes, EveryModeHasItsOwnLabel)
{
    const VorlenL10n en = VorlenL10n::of(QLocale(QLocale::English));
    // Equal labels collapse in the set, so seven modes give seven entries only if no two share a
    // label.
    QSet<QString> labels;
    // The modes are listed by hand. A new one is checked only after it is added here and the count
    // below is raised.
    for (const SortMode mode : {SortMode::date, SortMode::name, SortMode::folder, SortMode::duration,
                                SortMode::language, SortMode::updated, SortMode::topic}) {
        labels.insert(en.sortModeLabel(mode));
    }
    EXPECT_EQ(labels.size(), 7);
}

TEST(L10nCurrent, FollowsTheLanguageSetByTheOwnerOfTheLocale)
{
    // Relies on the current language being English at this point, either from the start or because
    // earlier code put it back.
    EXPECT_FALSE(l10n().isSwedish());
    // The new language takes effect at the next l10n() call, and the country plays no part.
    setL10nLocale(QLocale(QLocale::Swedish, QLocale::Finland));
    EXPECT_EQ(l10n().save(), QStringLiteral("Spara"));
    // German has no map here, so this leaves Swedish and returns to the English texts.
    setL10nLocale(QLocale(QLocale::German));
    EXPECT_EQ(l10n().save(), QStringLiteral("Save"));
    // Puts English back for later tests, since the language outlives this one. The checks above
    // are EXPECT, which do not end the test, so this line is reached even when one fails.
    setL10nLocale(QLocale(QLocale::English));
}

TEST(L10nDelegate, SupportsEnglishAndSwedishWhateverTheCountry)
{
    // Country variants of the two languages are accepted, though the catalog has only one text for
    // each language.
    EXPECT_TRUE(VorlenL10nDelegate::isSupported(QLocale(QStringLiteral("en_GB"))));
    EXPECT_TRUE(VorlenL10nDelegate::isSupported(QLocale(QStringLiteral("sv_FI"))));
    EXPECT_FALSE(VorlenL10nDelegate::isSupported(QLocale(QStringLiteral("nb_NO"))));
    // Loading goes by language as well, so a full locale name gives the Swedish texts.
    EXPECT_TRUE(VorlenL10nDelegate::load(QLocale(QStringLiteral("sv_SE"))).isSwedish());
    EXPECT_FALSE(VorlenL10nDelegate::shouldReload());
}

} // namespace
} // namespace vorlen
