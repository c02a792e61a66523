/*
 * Paints a navigation entry and keeps two flags in step: the checked state, which assistive
 * technology reads, and m_selected, which the painting reads. A click changes neither, so the
 * highlight moves when the owner calls setSelected. Label changes go through setLabel so that the
 * drawn text and the accessible name stay the same.
 */
#include "vorlen_client/shell/desktop_nav_row.h"

#include "vorlen_client/shell/shell_paint.h"
#include "vorlen_client/theme/current_colors.h"
#include "vorlen_client/widgets/material_icon.h"

#include <QPainter>
#include <QSignalBlocker>

namespace vorlen {

DesktopNavRow::DesktopNavRow(const QString& iconName, const QString& label, QWidget* parent)
    : ShellButton(parent), m_iconName(iconName)
{
    setLabel(label);
    // Checked is how assistive technology learns which destination is the current one.
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void DesktopNavRow::setLabel(const QString& label)
{
    setText(label);
    setAccessibleName(label);
}

// Restores the checked state even when m_selected already has the given value, since an outside
// toggle changes the one without the other; returning before that would leave them apart.
void DesktopNavRow::setSelected(bool selected)
{
    {
        // Unblocked, toggled would reach listeners as though the user had chosen the row.
        const QSignalBlocker blocker(this);
        setChecked(selected);
    }
    if (m_selected == selected)
        return;
    m_selected = selected;
    update();
}

QSize DesktopNavRow::sizeHint() const
{
    return {200, 40};
}

void DesktopNavRow::paintEvent(QPaintEvent*)
{
    const VorlenColors& colors = currentVorlenColors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (m_selected) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(colorAtOpacity(colors.surfaceRaised(), 0.95));
        painter.drawRoundedRect(box, 10, 10);
    } else if (underMouse()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(colorAtOpacity(colors.surfaceRaised(), 0.5));
        painter.drawRoundedRect(box, 10, 10);
    }
    if (showsFocusRing()) {
        painter.setPen(QPen(colors.accent(), 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(box, 10, 10);
    }
    const QColor ink = m_selected ? colors.textPrimary() : colors.textMuted();
    paintMaterialIcon(painter, QRectF(12, (height() - 20) / 2.0, 20, 20), m_iconName, ink);
    painter.setFont(shellFont(14, m_selected ? QFont::DemiBold : QFont::Medium));
    painter.setPen(ink);
    // The text starts at 44: a margin of 12, the icon's 20 and a gap of 12. A row 200 wide leaves
    // 144 before the label is elided.
    const QRect label = rect().adjusted(44, 0, -12, 0);
    painter.drawText(label, Qt::AlignVCenter | Qt::AlignLeft,
                     painter.fontMetrics().elidedText(text(), Qt::ElideRight, label.width()));
}

} // namespace vorlen
