/*
 * Builds the font once, in the constructor, with spacing derived from the size; a recoloured style
 * is a copy that keeps that font.
 */
#include "vorlen_client/theme/vorlen_text_style.h"

namespace vorlen {

qreal VorlenTextStyle::letterSpacingFor(std::optional<int> pixelSize)
{
    // A 20 pixel style gets -0.5 pixels; without a size, 15 stands in and gives -0.375.
    return -0.025 * pixelSize.value_or(defaultSize);
}

VorlenTextStyle::VorlenTextStyle(std::optional<int> pixelSize, QFont::Weight weight,
                                 std::optional<qreal> lineHeight, const QColor& color)
    : m_font(QString::fromLatin1(vorlenFontFamily)), m_letterSpacing(letterSpacingFor(pixelSize)),
      m_lineHeight(lineHeight), m_color(color)
{
    if (pixelSize) {
        m_font.setPixelSize(*pixelSize);
    }
    m_font.setWeight(weight);
    m_font.setLetterSpacing(QFont::AbsoluteSpacing, m_letterSpacing);
}

VorlenTextStyle VorlenTextStyle::withColor(const QColor& color) const
{
    VorlenTextStyle copy = *this;
    copy.m_color = color;
    return copy;
}

} // namespace vorlen
