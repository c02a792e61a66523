/*
 * Builds the dark and light palettes as arrays indexed by VorlenColorRole, and blends two of them
 * channel by channel. The names and both colour lists follow the order of the enum, so a new role
 * needs an entry at the same position in each, and a higher vorlenColorRoleCount.
 */
#include "vorlen_client/theme/vorlen_colors.h"

#include <QtGlobal>
#include <algorithm>
#include <cmath>

namespace vorlen {
namespace {

constexpr const char* kRoleNames[vorlenColorRoleCount] = {
    "background", "surface", "surfaceRaised", "border",     "textPrimary",
    "textMuted",  "accent",  "onAccent",      "accentSoft", "danger",
};

VorlenColors::Values fromArgb(const std::array<QRgb, vorlenColorRoleCount>& argb)
{
    VorlenColors::Values values;
    // fromRgba keeps the alpha byte, which QColor's QRgb constructor would drop; the dark
    // accentSoft needs its alpha of 0x33.
    std::transform(argb.begin(), argb.end(), values.begin(), [](QRgb v) { return QColor::fromRgba(v); });
    return values;
}

int lerpChannel(int a, int b, double t)
{
    // From 22 to 250 at t = 0.5 this gives 22 + 228 * 0.5 = 136; a t beyond 0 to 1 can overshoot,
    // and the result is then clamped.
    return std::clamp(int(std::lround(a + (b - a) * t)), 0, 255);
}

} // namespace

const char* vorlenColorRoleName(VorlenColorRole role)
{
    return kRoleNames[std::size_t(role)];
}

VorlenColors VorlenColors::dark()
{
    return VorlenColors(fromArgb({0xFF16181D, 0xFF1E2128, 0xFF252A33, 0xFF323843, 0xFFF3F4F6, 0xFF8B919A,
                                  0xFFFF5722, 0xFFFFFFFF, 0x33FF5722, 0xFFFF3B30}));
}

VorlenColors VorlenColors::light()
{
    return VorlenColors(fromArgb({0xFFFAFBFC, 0xFFF0F2F5, 0xFFFFFFFF, 0xFFE8EAED, 0xFF23262E, 0xFF6B7280,
                                  0xFFFF5722, 0xFFFFFFFF, 0xFFFFE8DE, 0xFFFF3B30}));
}

VorlenColors VorlenColors::lerp(const VorlenColors& a, const VorlenColors& b, double t)
{
    Values values;
    for (std::size_t i = 0; i < vorlenColorRoleCount; ++i) {
        const QColor& from = a.m_values[i];
        const QColor& to = b.m_values[i];
        values[i] = QColor(lerpChannel(from.red(), to.red(), t), lerpChannel(from.green(), to.green(), t),
                           lerpChannel(from.blue(), to.blue(), t), lerpChannel(from.alpha(), to.alpha(), t));
    }
    return VorlenColors(values);
}

VorlenColors::VorlenColors() : VorlenColors(dark()) {}

VorlenColors::VorlenColors(const Values& values) : m_values(values) {}

} // namespace vorlen
