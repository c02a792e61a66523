/*
 * Checks the dark and light palettes against a table of expected values, and the blending between
 * them. The table drives one test over every role; the others cover the default palette, blends at
 * and between the ends, and factors outside 0 to 1.
 */
#include "vorlen_client/theme/vorlen_colors.h"

#include <gtest/gtest.h>

namespace vorlen {
namespace {

// Colours are written as 0xAARRGGBB, so the first byte is the alpha.
struct PaletteRow
{
    VorlenColorRole role;
    QRgb dark;
    QRgb light;
};

constexpr PaletteRow kPalette[] = {
    {VorlenColorRole::background, 0xFF16181D, 0xFFFAFBFC},
    {VorlenColorRole::surface, 0xFF1E2128, 0xFFF0F2F5},
    {VorlenColorRole::surfaceRaised, 0xFF252A33, 0xFFFFFFFF},
    {VorlenColorRole::border, 0xFF323843, 0xFFE8EAED},
    {VorlenColorRole::textPrimary, 0xFFF3F4F6, 0xFF23262E},
    {VorlenColorRole::textMuted, 0xFF8B919A, 0xFF6B7280},
    {VorlenColorRole::accent, 0xFFFF5722, 0xFFFF5722},
    {VorlenColorRole::onAccent, 0xFFFFFFFF, 0xFFFFFFFF},
    {VorlenColorRole::accentSoft, 0x33FF5722, 0xFFFFE8DE},
    {VorlenColorRole::danger, 0xFFFF3B30, 0xFFFF3B30},
};

TEST(VorlenColors, BothPalettesHoldTheirValuesWithAlpha)
{
    // A new colour role stops the build until the table has as many rows as there are roles.
    static_assert(std::size(kPalette) == vorlenColorRoleCount);
    for (const PaletteRow& row : kPalette) {
        SCOPED_TRACE(vorlenColorRoleName(row.role));
        EXPECT_EQ(VorlenColors::dark().color(row.role).rgba(), row.dark);
        EXPECT_EQ(VorlenColors::light().color(row.role).rgba(), row.light);
    }
    EXPECT_EQ(VorlenColors::dark().accentSoft().alpha(), 0x33);
    EXPECT_EQ(VorlenColors::light().surfaceRaised(), QColor(Qt::white));
}

TEST(VorlenColors, WithoutAThemeTheDarkPaletteApplies)
{
    EXPECT_EQ(VorlenColors(), VorlenColors::dark());
}

TEST(VorlenColors, LerpMovesEveryChannelIncludingAlpha)
{
    const VorlenColors dark = VorlenColors::dark();
    const VorlenColors light = VorlenColors::light();
    // The ends must be hit exactly, without rounding drift.
    EXPECT_EQ(VorlenColors::lerp(dark, light, 0.0), dark);
    EXPECT_EQ(VorlenColors::lerp(dark, light, 1.0), light);

    // Halves round up: for the background, green is (24 + 251) / 2 = 137.5, giving 138, and blue
    // (29 + 252) / 2 = 140.5, giving 141.
    const VorlenColors half = VorlenColors::lerp(dark, light, 0.5);
    // 0x33FF5722 half way to 0xFFFFE8DE: alpha (51 + 255) / 2, green (87 + 232) / 2 rounded.
    EXPECT_EQ(half.accentSoft(), QColor(255, 160, 128, 153));
    // 0xFF16181D half way to 0xFFFAFBFC.
    EXPECT_EQ(half.background(), QColor(136, 138, 141, 255));
    EXPECT_EQ(half.accent(), dark.accent()) << "a colour equal in both stays put";

    const VorlenColors quarter = VorlenColors::lerp(dark, light, 0.25);
    EXPECT_EQ(quarter.accentSoft().alpha(), 102); // 51 + 0.25 * 204
}

TEST(VorlenColors, LerpBeyondTheEndsKeepsChannelsInRange)
{
    // At 1.5 the red of surfaceRaised would be 37 + 1.5 * 218 = 364, so it has to be capped at
    // 255.
    const VorlenColors over = VorlenColors::lerp(VorlenColors::dark(), VorlenColors::light(), 1.5);
    EXPECT_EQ(over.surfaceRaised(), QColor(Qt::white));
    // At -1.0 the alpha of accentSoft would be 51 - 204 = -153, so it has to stop at 0.
    const VorlenColors under = VorlenColors::lerp(VorlenColors::dark(), VorlenColors::light(), -1.0);
    EXPECT_EQ(under.accentSoft().alpha(), 0);
}

} // namespace
} // namespace vorlen
