/*
 * Draws an icon button as a small pill and keeps its state twice: m_current decides the colours,
 * and Qt's checked flag is set to match it. setCurrent writes both.
 */
#include "vorlen_client/shell/view_mode_chip.h"

#include "vorlen_client/theme/current_colors.h"
#include "vorlen_client/widgets/material_icon.h"

#include <QPainter>
#include <QSignalBlocker>

namespace vorlen {

ViewModeChip::ViewModeChip(const QString& iconName, const QString& label, QWidget* parent)
    : ShellButton(parent), m_iconName(iconName)
{
    setFixedSize(34, 30);
    setLabel(label);
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
}

void ViewModeChip::setLabel(const QString& label)
{
    // An icon-only button is named by its tooltip.
    setToolTip(label);
    setAccessibleName(label);
}

void ViewModeChip::setCurrent(bool current)
{
    {
        // Without the blocker setChecked would emit toggled, and a state update could pass for a
        // user's choice. The flag is written before the early return, so it is brought in line
        // even when m_current already fits.
        const QSignalBlocker blocker(this);
        setChecked(current);
    }
    if (m_current == current)
        return;
    m_current = current;
    update();
}

QSize ViewModeChip::sizeHint() const
{
    return {34, 30};
}

void ViewModeChip::paintEvent(QPaintEvent*)
{
    const VorlenColors& colors = currentVorlenColors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel off each side leaves 33 by 29, so the radius of 15 exceeds half the height and
    // the ends come out round.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(showsFocusRing() ? QPen(colors.accent(), 1.5) : QPen(Qt::NoPen));
    painter.setBrush(m_current ? colors.accentSoft() : QColor(Qt::transparent));
    painter.drawRoundedRect(box, 15, 15);
    paintMaterialIcon(painter, QRectF((width() - 18) / 2.0, (height() - 18) / 2.0, 18, 18), m_iconName,
                      m_current ? colors.accent() : colors.textMuted());
}

} // namespace vorlen
