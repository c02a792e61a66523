/*
 * Draws a button entirely from its current state: hover or press, keyboard focus, enabled, busy,
 * icon and colour role. The setters store a value and request a repaint, and the paint handler
 * reads the theme colours anew each time. While busy, an endless animation supplies both the
 * repaints and the angle of the arc that replaces the icon.
 */
#include "vorlen_client/widgets/icon_button.h"

#include "vorlen_client/theme/current_colors.h"
#include "vorlen_client/widgets/material_icon.h"

#include <QFocusEvent>
#include <QPainter>
#include <QVariantAnimation>

namespace vorlen {

namespace {

constexpr int kPadding = 8;

} // namespace

IconButton::IconButton(const QString& icon, int iconSize, QWidget* parent)
    : QAbstractButton(parent), m_icon(icon), m_iconSize(iconSize), m_spin(new QVariantAnimation(this))
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // Makes Qt repaint when the pointer enters or leaves, which the hover circle depends on.
    setAttribute(Qt::WA_Hover);
    m_spin->setStartValue(0.0);
    m_spin->setEndValue(360.0);
    m_spin->setDuration(900);
    // -1 loops until stopped; 360 and 0 are the same angle, so the restart shows no jump.
    m_spin->setLoopCount(-1);
    connect(m_spin, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

void IconButton::setIcon(const QString& icon)
{
    m_icon = icon;
    update();
}

void IconButton::setLabel(const QString& label)
{
    setToolTip(label);
    setAccessibleName(label);
}

void IconButton::setIconRole(VorlenColorRole role)
{
    m_role = role;
    update();
}

void IconButton::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    setAttribute(Qt::WA_TransparentForMouseEvents, busy);
    if (busy)
        m_spin->start();
    else
        m_spin->stop();
    update();
}

QSize IconButton::sizeHint() const
{
    // An icon size of 24 gives a 40 by 40 button.
    return {m_iconSize + 2 * kPadding, m_iconSize + 2 * kPadding};
}

void IconButton::focusInEvent(QFocusEvent* event)
{
    // A click gives focus too, but the ring is meant for Tab and Shift+Tab, so the reason is
    // remembered for painting.
    m_keyboardFocus = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    QAbstractButton::focusInEvent(event);
}

void IconButton::focusOutEvent(QFocusEvent* event)
{
    m_keyboardFocus = false;
    QAbstractButton::focusOutEvent(event);
}

void IconButton::paintEvent(QPaintEvent*)
{
    const VorlenColors& colors = currentVorlenColors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The 2 wide ring is centred on this edge, so an inset of 1 keeps it within the widget.
    const QRectF circle = QRectF(rect()).adjusted(1, 1, -1, -1);
    if ((underMouse() || isDown()) && isEnabled() && !m_busy) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(colors.surface());
        painter.drawEllipse(circle);
    }
    if (hasFocus() && m_keyboardFocus) {
        painter.setPen(QPen(colors.accent(), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(circle);
    }
    QColor color = colors.color(m_role);
    if (!isEnabled())
        color.setAlphaF(0.38f);
    const QRectF box((width() - m_iconSize) / 2.0, (height() - m_iconSize) / 2.0, m_iconSize, m_iconSize);
    if (m_busy) {
        painter.setPen(QPen(color, 2, Qt::SolidLine, Qt::RoundCap));
        // Arc angles are sixteenths of a degree, counterclockwise: at 90 the arc starts at -1440,
        // the six o'clock position.
        const int start = int(m_spin->currentValue().toDouble() * 16);
        painter.drawArc(box.adjusted(2, 2, -2, -2), -start, 270 * 16);
        return;
    }
    paintMaterialIcon(painter, box, m_icon, color);
}

} // namespace vorlen
