#pragma once

namespace vorlen {

class VorlenColors;
class VorlenTextStyle;

// The theme's own text scale. Styles not listed here (display, the smaller labels) use the
// typeface's defaults.
enum class VorlenTextScaleRole {
    headlineLarge,
    headlineMedium,
    headlineSmall,
    titleLarge,
    titleMedium,
    titleSmall,
    bodyLarge,
    bodyMedium,
    bodySmall,
    labelLarge,
};

// In textPrimary, except bodySmall in textMuted.
VorlenTextStyle vorlenTextScaleStyle(VorlenTextScaleRole role, const VorlenColors& colors);

} // namespace vorlen
