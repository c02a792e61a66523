/*
 * Paints a label and a sliding switch on top of QAbstractButton, which keeps the checked state and
 * handles clicks and the space key. Painting derives the knob's place and the colours from
 * isChecked(), so no second copy of the state can drift. Focus handlers record whether focus came
 * by keyboard, and the paint handler draws the ring from that.
 */
#include "vorlen_client/widgets/toggle_switch.h"

#include "vorlen_client/theme/current_colors.h"

#include <QFocusEvent>
#include <QPainter>

namespace vorlen {

namespace {

constexpr int kTrackWidth = 40;
constexpr int kTrackHeight = 22;

} // namespace

ToggleSwitch::ToggleSwitch(QWidget* parent) : QAbstractButton(parent)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ToggleSwitch::setLabel(const QString& label)
{
    setText(label);
    setAccessibleName(label);
    // The label's length is part of the size hint, so the parent layout has to ask again.
    updateGeometry();
}

QSize ToggleSwitch::sizeHint() const
{
    // A label 100 wide gives 156 by 36.
    return {fontMetrics().horizontalAdvance(text()) + kTrackWidth + 16, 36};
}

void ToggleSwitch::focusInEvent(QFocusEvent* event)
{
    m_keyboardFocus = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    QAbstractButton::focusInEvent(event);
}

void ToggleSwitch::focusOutEvent(QFocusEvent* event)
{
    m_keyboardFocus = false;
    QAbstractButton::focusOutEvent(event);
}

void ToggleSwitch::paintEvent(QPaintEvent*)
{
    const VorlenColors& colors = currentVorlenColors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Set on the painter, so label, track and knob all fade together when disabled.
    const qreal opacity = isEnabled() ? 1.0 : 0.45;
    painter.setOpacity(opacity);
    painter.setPen(colors.textPrimary());
    // The text ends 52 before the right edge and the track begins 42 before it, leaving a gap of
    // 10.
    const QRect textBox = rect().adjusted(0, 0, -(kTrackWidth + 12), 0);
    painter.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft, text());

    const QRectF track(width() - kTrackWidth - 2, (height() - kTrackHeight) / 2.0, kTrackWidth, kTrackHeight);
    if (hasFocus() && m_keyboardFocus) {
        painter.setPen(QPen(colors.accent(), 2));
        painter.setBrush(Qt::NoBrush);
        // The radius grows by the same 3 as the box, keeping the ring parallel to the track.
        painter.drawRoundedRect(track.adjusted(-3, -3, 3, 3), kTrackHeight / 2.0 + 3, kTrackHeight / 2.0 + 3);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(isChecked() ? colors.accent() : colors.border());
    painter.drawRoundedRect(track, kTrackHeight / 2.0, kTrackHeight / 2.0);
    const qreal knob = kTrackHeight - 6;
    // The knob is 16 wide with a margin of 3: its left edge is 3 into the track when off and 21
    // when on.
    const qreal x = isChecked() ? track.right() - 3 - knob : track.left() + 3;
    painter.setBrush(isChecked() ? colors.onAccent() : colors.surfaceRaised());
    painter.drawEllipse(QRectF(x, track.top() + 3, knob, knob));
}

} // namespace vorlen
