#pragma once

#include <QColor>
#include <QFont>
#include <optional>

namespace vorlen {

inline constexpr const char* vorlenFontFamily = "Inter";

// A text style: Inter at a pixel size and weight, its colour, and a line height as a multiple of
// the size (none keeps the font's own).
class VorlenTextStyle
{
public:
    // The size a style without one counts as for letter spacing.
    static constexpr int defaultSize = 15;

    // Every style is tightened by 2.5 % of its size.
    static qreal letterSpacingFor(std::optional<int> pixelSize);

    // No size keeps the typeface's default size.
    VorlenTextStyle(std::optional<int> pixelSize, QFont::Weight weight, std::optional<qreal> lineHeight,
                    const QColor& color);

    // Carries letterSpacing() as closely as the font can hold it (1/64 pixel).
    const QFont& font() const { return m_font; }
    qreal letterSpacing() const { return m_letterSpacing; }
    std::optional<qreal> lineHeight() const { return m_lineHeight; }
    const QColor& color() const { return m_color; }

    VorlenTextStyle withColor(const QColor& color) const;

private:
    QFont m_font;
    qreal m_letterSpacing;
    std::optional<qreal> m_lineHeight;
    QColor m_color;
};

} // namespace vorlen
