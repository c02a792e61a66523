/*
 * Draws a chevron and an elided title as one button spanning the available width. The size hints
 * and the painting use the same constants and widget font, so a change to one must be matched in
 * the other. A click does not change the expanded flag; it changes through setExpanded, which
 * affects the chevron alone.
 */
#include "vorlen_client/screens/review/summary/summary_section_header.h"

#include "vorlen_client/theme/current_colors.h"
#include "vorlen_client/theme/vorlen_text_theme.h"
#include "vorlen_client/widgets/material_icon.h"

#include <QFontMetrics>
#include <QPainter>

namespace vorlen {

namespace {

constexpr int kChevron = 20;
constexpr int kGap = 4;
constexpr int kVerticalPadding = 6;
constexpr int kHorizontalPadding = 4;
constexpr qreal kRadius = 12;

} // namespace

SummarySectionHeader::SummarySectionHeader(QWidget* parent) : QAbstractButton(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setFont(VorlenTextTheme::sectionTitle({}).font());
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void SummarySectionHeader::setExpanded(bool expanded)
{
    if (expanded == m_expanded)
        return;
    m_expanded = expanded;
    update();
}

QSize SummarySectionHeader::sizeHint() const
{
    const QFontMetrics metrics(font());
    // The width is 32 plus the text's advance; with a font height of 16 the chevron decides the
    // height, 20 + 12 = 32.
    return QSize(kHorizontalPadding * 2 + kChevron + kGap + metrics.horizontalAdvance(text()),
                 qMax(kChevron, metrics.height()) + 2 * kVerticalPadding);
}

QSize SummarySectionHeader::minimumSizeHint() const
{
    // Room for the chevron alone, so a narrow parent can shrink the header and the title is
    // elided.
    return QSize(kHorizontalPadding * 2 + kChevron, sizeHint().height());
}

void SummarySectionHeader::paintEvent(QPaintEvent*)
{
    const VorlenColors& colors = currentVorlenColors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (isDown() || underMouse() || hasFocus()) {
        painter.setPen(hasFocus() ? QPen(colors.accent(), 1) : Qt::NoPen);
        painter.setBrush(colors.surface());
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
    }
    // Centres the chevron: a height of 32 puts its top at 6.
    const qreal top = (height() - kChevron) / 2.0;
    paintMaterialIcon(painter, QRectF(kHorizontalPadding, top, kChevron, kChevron),
                      m_expanded ? QStringLiteral("expand_more") : QStringLiteral("chevron_right"),
                      colors.textMuted());
    const int textLeft = kHorizontalPadding + kChevron + kGap;
    painter.setFont(font());
    painter.setPen(colors.textPrimary());
    // At a width of 200 the text starts at 28 and gets 168, which leaves the right padding free.
    const QRect textBox(textLeft, 0, width() - textLeft - kHorizontalPadding, height());
    painter.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft,
                     QFontMetrics(font()).elidedText(text(), Qt::ElideRight, textBox.width()));
}

} // namespace vorlen
