#pragma once

#include <QColor>
#include <array>
#include <cstddef>

namespace vorlen {

// The palette roles, in palette order.
enum class VorlenColorRole {
    background,
    surface,
    surfaceRaised,
    border,
    textPrimary,
    textMuted,
    accent,
    onAccent,
    accentSoft,
    danger,
};

inline constexpr std::size_t vorlenColorRoleCount = 10;

// The role's name as written in code and in style sheet templates ("surfaceRaised").
const char* vorlenColorRoleName(VorlenColorRole role);

// The app palette that every screen reads its colours from.
class VorlenColors
{
public:
    using Values = std::array<QColor, vorlenColorRoleCount>;

    static VorlenColors dark();
    static VorlenColors light();
    // Each colour, alpha included, moved linearly from a to b by t (0 gives a, 1 gives b).
    static VorlenColors lerp(const VorlenColors& a, const VorlenColors& b, double t);

    // Without a theme to read from, screens get the dark palette.
    VorlenColors();
    explicit VorlenColors(const Values& values);

    QColor color(VorlenColorRole role) const { return m_values[std::size_t(role)]; }

    QColor background() const { return color(VorlenColorRole::background); }
    QColor surface() const { return color(VorlenColorRole::surface); }
    QColor surfaceRaised() const { return color(VorlenColorRole::surfaceRaised); }
    QColor border() const { return color(VorlenColorRole::border); }
    QColor textPrimary() const { return color(VorlenColorRole::textPrimary); }
    QColor textMuted() const { return color(VorlenColorRole::textMuted); }
    QColor accent() const { return color(VorlenColorRole::accent); }
    QColor onAccent() const { return color(VorlenColorRole::onAccent); }
    QColor accentSoft() const { return color(VorlenColorRole::accentSoft); }
    QColor danger() const { return color(VorlenColorRole::danger); }

    bool operator==(const VorlenColors& other) const { return m_values == other.m_values; }

private:
    Values m_values;
};

} // namespace vorlen
