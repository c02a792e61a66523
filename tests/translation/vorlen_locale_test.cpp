/*
 * Checks the table of languages and the functions that read it: name lookup, display label,
 * comparison with the source and search. The table is tested for its size, order and unique codes,
 * and the searches run as one parameterised test over a small list of cases. The tests need no
 * window and share no state.
 */
#include "qt_printers.h"
#include "vorlen_client/screens/review/translation/vorlen_locale.h"

#include <QSet>
#include <gtest/gtest.h>

namespace vorlen {
namespace {

TEST(VorlenLocales, EightyOneLanguagesByNameEachCodeOnce)
{
    const QList<VorlenLocale>& locales = vorlenLocales();
    ASSERT_EQ(locales.size(), 81);
    QSet<QString> codes;
    for (qsizetype i = 0; i < locales.size(); ++i) {
        EXPECT_EQ(locales[i].code.size(), 2) << locales[i].name.toStdString();
        EXPECT_EQ(locales[i].code, locales[i].code.toLower());
        codes.insert(locales[i].code);
        if (i > 0) {
            // Strictly less, so this checks the order and also rules out two rows with the same
            // name.
            EXPECT_LT(locales[i - 1].name, locales[i].name);
        }
    }
    // A set drops repeats, so 81 entries from 81 rows means no code occurs twice.
    EXPECT_EQ(codes.size(), 81);
}

TEST(VorlenLocales, NamesAndLabelsIgnoreCaseAndFallBackToTheCodeInCapitals)
{
    EXPECT_EQ(vorlenLocaleName(QStringLiteral("SV")), QStringLiteral("Swedish"));
    // The whole code has to match: "en-US" does not fall back to "en", and the label below then
    // shows the code in capitals.
    EXPECT_EQ(vorlenLocaleName(QStringLiteral("en-US")), std::nullopt);
    EXPECT_EQ(vorlenLocaleLabel(QStringLiteral("en-us")), QStringLiteral("EN-US"));
    EXPECT_EQ(vorlenLocaleLabel(QStringLiteral("no")), QStringLiteral("Norwegian"));
    EXPECT_TRUE(isSourceLocale(QStringLiteral("EN"), QStringLiteral("en")));
    EXPECT_FALSE(isSourceLocale(QStringLiteral("en"), std::nullopt));
}

struct FilterCase
{
    const char* name;
    const char* search;
    QStringList codes;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// FilterCase.
void PrintTo(const FilterCase& c, std::ostream* os)
{
    *os << c.name;
}

class FilterVorlenLocalesTest : public ::testing::TestWithParam<FilterCase>
{};

TEST_P(FilterVorlenLocalesTest, MatchesCodesAndLowerCasedNames)
{
    QStringList codes;
    for (const VorlenLocale& locale : filterVorlenLocales(QString::fromUtf8(GetParam().search)))
        codes << locale.code;
    // Two cases expect an empty list for different reasons: "   " is blank after trimming and must
    // give all 81 rows, while "qq" is not blank and must give none.
    if (GetParam().codes.isEmpty() && QString::fromUtf8(GetParam().search).trimmed().isEmpty())
        EXPECT_EQ(codes.size(), 81);
    else
        EXPECT_EQ(codes, GetParam().codes);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FilterVorlenLocalesTest,
    ::testing::Values(FilterCase{"CodeAndName", "sw", {QStringLiteral("sw"), QStringLiteral("sv")}},
                      FilterCase{"TrimmedAndLowerCased", "  GERM ", {QStringLiteral("de")}},
                      FilterCase{"BlankShowsAll", "   ", {}}, FilterCase{"NothingMatches", "qq", {}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace vorlen
