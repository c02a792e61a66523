/*
 * Checks the text styles for font family, size, weight, line height, colour and letter spacing.
 * The named styles run as one parameterised test over a table of expected values, while the scale
 * roles are walked in a loop with a few spot checks. The same spacing rule runs through all of it:
 * -0.025 times the pixel size, held exactly by the style and only approximately by its QFont.
 */
#include "vorlen_client/theme/vorlen_colors.h"
#include "vorlen_client/theme/vorlen_text_scale.h"
#include "vorlen_client/theme/vorlen_text_style.h"
#include "vorlen_client/theme/vorlen_text_theme.h"

#include <functional>
#include <gtest/gtest.h>

namespace vorlen {
namespace {

// QFont keeps letter spacing in 1/64 pixel steps.
constexpr double kFontSpacingStep = 1.0 / 64;

// One row of the table: the style function to call and the numbers it must give. The name also
// becomes the test's suffix, so it must be unique and a valid identifier.
struct NamedStyleCase
{
    const char* name;
    std::function<VorlenTextStyle(const QColor&)> style;
    int size;
    int weight;
    qreal lineHeight;
};

void PrintTo(const NamedStyleCase& c, std::ostream* os)
{
    *os << c.name;
}

class VorlenTextThemeStyles : public ::testing::TestWithParam<NamedStyleCase>
{};

TEST_P(VorlenTextThemeStyles, UseInterAtTheirSizeWeightLineHeightAndGivenColour)
{
    const QColor color(0x12, 0x34, 0x56);
    const VorlenTextStyle style = GetParam().style(color);
    EXPECT_EQ(style.font().family(), QStringLiteral("Inter"));
    EXPECT_EQ(style.font().pixelSize(), GetParam().size);
    EXPECT_EQ(style.font().weight(), GetParam().weight);
    // Stops here when there is no line height, because the next line dereferences the optional.
    ASSERT_TRUE(style.lineHeight().has_value());
    EXPECT_DOUBLE_EQ(*style.lineHeight(), GetParam().lineHeight);
    EXPECT_EQ(style.color(), color);
    // For pageTitle this is -0.025 * 22 = -0.55. The font may hold the nearby step -35/64 =
    // -0.546875, hence the looser check on the font's own value below.
    EXPECT_DOUBLE_EQ(style.letterSpacing(), -0.025 * GetParam().size);
    EXPECT_EQ(style.font().letterSpacingType(), QFont::AbsoluteSpacing);
    EXPECT_NEAR(style.font().letterSpacing(), style.letterSpacing(), kFontSpacingStep);
}

INSTANTIATE_TEST_SUITE_P(
    Named, VorlenTextThemeStyles,
    ::testing::Values(NamedStyleCase{"pageTitle", &VorlenTextTheme::pageTitle, 22, 600, 1.2},
                      NamedStyleCase{"sectionTitle", &VorlenTextTheme::sectionTitle, 15, 600, 1.3},
                      NamedStyleCase{"sectionMeta", &VorlenTextTheme::sectionMeta, 13, 500, 1.3},
                      NamedStyleCase{"listItem", &VorlenTextTheme::listItem, 14, 500, 1.35},
                      NamedStyleCase{"bodyMuted", &VorlenTextTheme::bodyMuted, 14, 400, 1.5},
                      NamedStyleCase{"caption", &VorlenTextTheme::caption, 12, 400, 1.35}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(VorlenTextScale, EveryRoleFollowsTheLetterSpacingRuleInItsColour)
{
    const VorlenColors colors = VorlenColors::light();
    // Relies on the roles being numbered from 0 without gaps and on labelLarge being the last; a
    // role added after it would not be visited.
    for (int i = 0; i <= int(VorlenTextScaleRole::labelLarge); ++i) {
        const auto role = VorlenTextScaleRole(i);
        const VorlenTextStyle style = vorlenTextScaleStyle(role, colors);
        SCOPED_TRACE(i);
        EXPECT_EQ(style.font().family(), QStringLiteral("Inter"));
        EXPECT_DOUBLE_EQ(style.letterSpacing(), -0.025 * style.font().pixelSize());
        EXPECT_NEAR(style.font().letterSpacing(), style.letterSpacing(), kFontSpacingStep);
        EXPECT_EQ(style.color(),
                  role == VorlenTextScaleRole::bodySmall ? colors.textMuted() : colors.textPrimary());
    }
    const VorlenTextStyle headline = vorlenTextScaleStyle(VorlenTextScaleRole::headlineLarge, colors);
    EXPECT_EQ(headline.font().pixelSize(), 28);
    EXPECT_EQ(headline.font().weight(), QFont::DemiBold);
    EXPECT_FALSE(headline.lineHeight().has_value());
    const VorlenTextStyle body = vorlenTextScaleStyle(VorlenTextScaleRole::bodyLarge, colors);
    EXPECT_EQ(body.font().pixelSize(), 14);
    // An absent line height becomes 0 and fails the comparison instead of dereferencing an empty
    // optional.
    EXPECT_DOUBLE_EQ(body.lineHeight().value_or(0), 1.45);
}

TEST(VorlenTextStyle, AStyleWithoutASizeIsSpacedAsFifteen)
{
    // With no size the rule uses 15: -0.025 * 15 = -0.375, which is exactly -24/64.
    EXPECT_DOUBLE_EQ(VorlenTextStyle::letterSpacingFor(std::nullopt), -0.375);
    const VorlenTextStyle unsized(std::nullopt, QFont::Normal, std::nullopt, Qt::black);
    EXPECT_DOUBLE_EQ(unsized.letterSpacing(), -0.375);
    EXPECT_NEAR(unsized.font().letterSpacing(), -0.375, kFontSpacingStep);
    EXPECT_EQ(unsized.withColor(Qt::red).color(), QColor(Qt::red));
}

} // namespace
} // namespace vorlen
