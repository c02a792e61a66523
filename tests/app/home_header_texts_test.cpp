/*
 * Checks the title of the meetings list for each kind of selection and the count line below it in
 * English and Swedish. The title gets its texts as an argument, while the count line takes none
 * and follows the process-wide locale, so the Swedish test has to switch that locale and put it
 * back.
 */
#include "vorlen_client/l10n/vorlen_l10n.h"
#include "vorlen_client/library/trash_folder.h"
#include "vorlen_client/screens/home/home_header_texts.h"
#include "vorlen_models/folder.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace vorlen {
namespace {

struct TitleCase
{
    const char* name;
    std::optional<QString> selected;
    const char* language;
    const char* expected;
};

class MeetingsListTitle : public ::testing::TestWithParam<TitleCase>
{};

TEST_P(MeetingsListTitle, NamesTheSelection)
{
    // The one folder the title can look up: "f1" gives "Projects", while "gone" matches nothing
    // and falls back to "Meetings".
    Folder projects;
    projects.id = QStringLiteral("f1");
    projects.name = QStringLiteral("Projects");
    const VorlenL10n texts = VorlenL10n::of(QLocale(QString::fromLatin1(GetParam().language)));
    EXPECT_EQ(meetingsListTitle(GetParam().selected, {projects}, texts),
              QString::fromUtf8(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MeetingsListTitle,
    ::testing::Values(TitleCase{"AllInEnglish", std::nullopt, "en", "All Meetings"},
                      TitleCase{"AllStaysEnglishInSwedish", std::nullopt, "sv", "All Meetings"},
                      TitleCase{"Folder", QStringLiteral("f1"), "sv", "Projects"},
                      TitleCase{"Trash", trashFolderId(), "en", "Meetings"},
                      TitleCase{"TrashInSwedish", trashFolderId(), "sv", "Möten"},
                      TitleCase{"DeletedFolder", QStringLiteral("gone"), "en", "Meetings"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MeetingsListSubtitle, CountsInTheSameWordsInEveryLanguage)
{
    // Only 1 takes the singular, zero counts as plural, and 10000 shows that no thousands
    // separator goes in.
    EXPECT_EQ(meetingsListSubtitle(0), "0 meetings");
    EXPECT_EQ(meetingsListSubtitle(1), "1 meeting");
    EXPECT_EQ(meetingsListSubtitle(2), "2 meetings");
    EXPECT_EQ(meetingsListSubtitle(10000), "10000 meetings");
}

TEST(MeetingsListSubtitle, CountsInSwedishForASwedishUser)
{
    setL10nLocale(QLocale(QLocale::Swedish));
    // All three texts are gathered while Swedish is set, so English is back before the first
    // comparison.
    const QString none = meetingsListSubtitle(0);
    const QString one = meetingsListSubtitle(1);
    const QString many = meetingsListSubtitle(12);
    setL10nLocale(QLocale(QLocale::English));
    EXPECT_EQ(none, QStringLiteral("0 möten"));
    EXPECT_EQ(one, QStringLiteral("1 möte"));
    EXPECT_EQ(many, QStringLiteral("12 möten"));
}

} // namespace
} // namespace vorlen
