/*
 * Paints a checkable tab button and slides an accent bar open or shut beneath it. A change of the
 * checked state reaches animateIndicator through the toggled signal, which aims the animation at a
 * new width. Each new value asks for a repaint, and paintEvent reads it back, so the animation
 * object itself holds the bar's width.
 */
#include "vorlen_client/screens/review/review_tab_button.h"

#include "vorlen_client/theme/current_colors.h"
#include "vorlen_client/widgets/material_icon.h"

#include <QFocusEvent>
#include <QPainter>
#include <QVariantAnimation>

namespace vorlen {

namespace {

constexpr int kIconSize = 18;
constexpr int kIndicatorWidth = 48;
constexpr int kHeight = 58;

} // namespace

ReviewTabButton::ReviewTabButton(const QString& icon, const QString& label, QWidget* parent)
    : QAbstractButton(parent), m_icon(icon), m_indicator(new QVariantAnimation(this))
{
    setText(label);
    setAccessibleName(label);
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_indicator->setDuration(180);
    m_indicator->setStartValue(0.0);
    m_indicator->setEndValue(0.0);
    connect(m_indicator, &QVariantAnimation::valueChanged, this, [this] { update(); });
    // Listening to toggled rather than clicked means setSelected moves the bar too, and setting
    // the state it already has starts nothing.
    connect(this, &QAbstractButton::toggled, this, &ReviewTabButton::animateIndicator);
}

void ReviewTabButton::animateIndicator(bool selected)
{
    m_indicator->stop();
    // Starting from the value reached so far lets a reversal run on smoothly: unchecked at width
    // 30, the bar shrinks from 30 to 0 instead of jumping to 48 first.
    m_indicator->setStartValue(m_indicator->currentValue().toDouble());
    m_indicator->setEndValue(selected ? double(kIndicatorWidth) : 0.0);
    // A hidden button skips to the end of the animation, so it later appears with its bar already
    // at the final width.
    if (isVisible())
        m_indicator->start();
    else
        m_indicator->setCurrentTime(m_indicator->duration());
    update();
}

QSize ReviewTabButton::sizeHint() const
{
    return {80, kHeight};
}

void ReviewTabButton::focusInEvent(QFocusEvent* event)
{
    // Only Tab and Shift+Tab set the flag, so a mouse click gives focus without the ring.
    m_keyboardFocus = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    QAbstractButton::focusInEvent(event);
}

void ReviewTabButton::focusOutEvent(QFocusEvent* event)
{
    m_keyboardFocus = false;
    QAbstractButton::focusOutEvent(event);
}

void ReviewTabButton::paintEvent(QPaintEvent*)
{
    const VorlenColors& colors = currentVorlenColors();
    const bool selected = isChecked();
    const QColor color = selected ? colors.accent() : colors.textMuted();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (hasFocus() && m_keyboardFocus) {
        painter.setPen(QPen(colors.accent(), 2));
        painter.drawRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -4), 8, 8);
    }
    // The vertical layout fills the 58 of kHeight: icon from 8 to 26, text box from 30 to 48, bar
    // from 56 to 58.
    const QRectF iconBox((width() - kIconSize) / 2.0, 8, kIconSize, kIconSize);
    paintMaterialIcon(painter, iconBox, m_icon, color);

    QFont font = this->font();
    font.setPixelSize(12);
    font.setWeight(selected ? QFont::DemiBold : QFont::Medium);
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(QRectF(0, iconBox.bottom() + 4, width(), 18), Qt::AlignHCenter | Qt::AlignTop, text());

    const double indicator = m_indicator->currentValue().toDouble();
    if (indicator > 0) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(colors.accent());
        painter.drawRoundedRect(QRectF((width() - indicator) / 2.0, height() - 2, indicator, 2), 1, 1);
    }
}

} // namespace vorlen
