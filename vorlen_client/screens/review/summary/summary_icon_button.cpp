/*
 * Draws a glyph as a button, with a soft rounded background while it is hovered, pressed or
 * focused. The size follows from the glyph size alone, and QAbstractButton supplies the click
 * handling.
 */
#include "vorlen_client/screens/review/summary/summary_icon_button.h"

#include "vorlen_client/theme/current_colors.h"
#include "vorlen_client/widgets/material_icon.h"

#include <QPainter>

namespace vorlen {

namespace {

// Room around the glyph, so that the button is easy to hit.
constexpr int kPadding = 5;

} // namespace

SummaryIconButton::SummaryIconButton(const QString& glyph, int glyphSize, VorlenColorRole role,
                                     QWidget* parent)
    : QAbstractButton(parent), m_glyph(glyph), m_glyphSize(glyphSize), m_role(role)
{
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    // Makes Qt repaint on enter and leave, which the underMouse() test in paintEvent needs.
    setAttribute(Qt::WA_Hover);
    setFixedSize(sizeHint());
}

void SummaryIconButton::setHint(const QString& hint)
{
    setToolTip(hint);
    setAccessibleName(hint);
}

QSize SummaryIconButton::sizeHint() const
{
    // A glyph of 18 gives a button of 28 by 28.
    return QSize(m_glyphSize + 2 * kPadding, m_glyphSize + 2 * kPadding);
}

void SummaryIconButton::paintEvent(QPaintEvent*)
{
    const VorlenColors& colors = currentVorlenColors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (isEnabled() && (hasFocus() || underMouse() || isDown())) {
        painter.setPen(hasFocus() ? QPen(colors.accent(), 1) : Qt::NoPen);
        painter.setBrush(colors.accentSoft());
        // The half-pixel inset keeps the 1-wide outline, centred on its path, inside the widget.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    }
    QColor color = colors.color(m_role);
    // Scaling the alpha keeps a transparency the palette colour already has.
    if (!isEnabled())
        color.setAlphaF(color.alphaF() * 0.4);
    paintMaterialIcon(painter, QRectF(kPadding, kPadding, m_glyphSize, m_glyphSize), m_glyph, color);
}

} // namespace vorlen
