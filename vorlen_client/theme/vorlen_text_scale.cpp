/*
 * Maps each text role to a style through one constant table that fixes size, weight, line height
 * and a choice between two palette colours. The colour is read on each call, so a style fetched
 * earlier keeps the old palette's colour after a theme change.
 */
#include "vorlen_client/theme/vorlen_text_scale.h"

#include "vorlen_client/theme/vorlen_colors.h"
#include "vorlen_client/theme/vorlen_text_style.h"

#include <optional>

namespace vorlen {
namespace {

struct ScaleEntry
{
    int size;
    QFont::Weight weight;
    std::optional<qreal> lineHeight;
    bool muted;
};

// Indexed by VorlenTextScaleRole.
constexpr ScaleEntry kScale[] = {
    {28, QFont::DemiBold, std::nullopt, false}, // headlineLarge
    {22, QFont::DemiBold, std::nullopt, false}, // headlineMedium
    {18, QFont::DemiBold, std::nullopt, false}, // headlineSmall
    {20, QFont::DemiBold, std::nullopt, false}, // titleLarge
    {15, QFont::DemiBold, std::nullopt, false}, // titleMedium
    {13, QFont::DemiBold, std::nullopt, false}, // titleSmall
    {14, QFont::Normal, 1.45, false},           // bodyLarge
    {13, QFont::Normal, 1.4, false},            // bodyMedium
    {12, QFont::Normal, 1.35, true},            // bodySmall
    {13, QFont::DemiBold, std::nullopt, false}, // labelLarge
};

} // namespace

VorlenTextStyle vorlenTextScaleStyle(VorlenTextScaleRole role, const VorlenColors& colors)
{
    // The enum's value is the table index, so both must keep the same order and length: bodySmall
    // is 8 and selects the 12 pixel muted row.
    const ScaleEntry& entry = kScale[int(role)];
    return VorlenTextStyle(entry.size, entry.weight, entry.lineHeight,
                           entry.muted ? colors.textMuted() : colors.textPrimary());
}

} // namespace vorlen
