/*
 * Draws one named icon over the whole of a fixed square, looking its colour up at each paint.
 */
#include "vorlen_client/screens/review/summary/summary_glyph.h"

#include "vorlen_client/theme/current_colors.h"
#include "vorlen_client/widgets/material_icon.h"

#include <QPainter>

namespace vorlen {

SummaryGlyph::SummaryGlyph(const QString& name, int pixelSize, VorlenColorRole role, QWidget* parent)
    : QWidget(parent), m_name(name), m_role(role)
{
    setFixedSize(pixelSize, pixelSize);
    // Clicks pass through to the widget beneath, so the icon never takes them itself.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void SummaryGlyph::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintMaterialIcon(painter, QRectF(rect()), m_name, currentVorlenColors().color(m_role));
}

} // namespace vorlen
