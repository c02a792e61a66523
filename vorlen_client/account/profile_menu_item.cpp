/*
 * Paints an account menu row by hand instead of letting the style draw a button. The label lives
 * in the button's own text, which the paint step reads back, and the hover and focus states pick
 * the background that is laid down before the icon and label.
 */
#include "vorlen_client/account/profile_menu_item.h"

#include "vorlen_client/account/row_paint.h"
#include "vorlen_client/shell/shell_paint.h"
#include "vorlen_client/theme/current_colors.h"
#include "vorlen_client/widgets/material_icon.h"

#include <QPainter>

namespace vorlen {

ProfileMenuItem::ProfileMenuItem(const QString& iconName, QWidget* parent)
    : ShellButton(parent), m_iconName(iconName)
{
    setCursor(Qt::PointingHandCursor);
    // The width stretches with the drawer while the height stays at the 44 pixels of sizeHint().
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ProfileMenuItem::setLabel(const QString& label)
{
    setText(label);
    setAccessibleName(label);
}

QSize ProfileMenuItem::sizeHint() const
{
    return {240, 44};
}

void ProfileMenuItem::paintEvent(QPaintEvent*)
{
    const VorlenColors& colors = currentVorlenColors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintRowBackground(painter, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), false, underMouse(),
                       showsFocusRing());
    // At a height of 44 the 20-pixel icon starts at y = (44 - 20) / 2 = 12.
    paintMaterialIcon(painter, QRectF(12, (height() - 20) / 2.0, 20, 20), m_iconName, colors.textMuted());
    painter.setFont(shellFont(14, QFont::Medium));
    painter.setPen(colors.textPrimary());
    // The label starts at 44: 12 of margin, 20 of icon and 12 of gap.
    const QRect label = rect().adjusted(44, 0, -12, 0);
    painter.drawText(label, Qt::AlignVCenter | Qt::AlignLeft,
                     painter.fontMetrics().elidedText(text(), Qt::ElideRight, label.width()));
}

} // namespace vorlen
