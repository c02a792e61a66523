/*
 * Paints a round button with an icon or a turning arc, a hover tint and a ripple on press. Two
 * animations only ask for repaints, and paintEvent reads their current values. The busy flag ties
 * the parts together: it turns away mouse and key presses, replaces the icon with the arc and,
 * along with visibility, decides in runSpin whether the arc turns.
 */
#include "vorlen_client/screens/record/views/footer_circle_button.h"

#include "vorlen_client/theme/current_colors.h"
#include "vorlen_client/widgets/material_icon.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace vorlen {

namespace {

constexpr int kSpinMs = 1000;
constexpr int kRippleMs = 300;

} // namespace

FooterCircleButton::FooterCircleButton(int diameter, QWidget* parent)
    : ShellButton(parent), m_diameter(diameter), m_spin(new QVariantAnimation(this)),
      m_ripple(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("footerCircleButton"));
    setFixedSize(diameter, diameter);
    setCursor(Qt::PointingHandCursor);
    m_spin->setStartValue(0.0);
    m_spin->setEndValue(360.0);
    m_spin->setDuration(kSpinMs);
    // Minus one repeats without end, so the spin runs until runSpin stops it.
    m_spin->setLoopCount(-1);
    connect(m_spin, &QVariantAnimation::valueChanged, this, [this] { update(); });
    m_ripple->setStartValue(0.0);
    m_ripple->setEndValue(1.0);
    m_ripple->setDuration(kRippleMs);
    m_ripple->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_ripple, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

void FooterCircleButton::setGlyph(const QString& glyph)
{
    if (glyph == m_glyph)
        return;
    m_glyph = glyph;
    update();
}

void FooterCircleButton::setColors(std::optional<QColor> fill, std::optional<QColor> foreground)
{
    m_fill = std::move(fill);
    m_foreground = std::move(foreground);
    update();
}

void FooterCircleButton::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    // Mouse events now go to whatever lies beneath the button; keys are not covered by this and
    // are held back in keyPressEvent.
    setAttribute(Qt::WA_TransparentForMouseEvents, busy);
    runSpin();
    update();
}

void FooterCircleButton::setLabel(const QString& label)
{
    setToolTip(label);
    setAccessibleName(label);
}

QColor FooterCircleButton::fillColor() const
{
    return m_fill.value_or(currentVorlenColors().accent());
}

QColor FooterCircleButton::foregroundColor() const
{
    return m_foreground.value_or(currentVorlenColors().onAccent());
}

QSize FooterCircleButton::sizeHint() const
{
    return {m_diameter, m_diameter};
}

// Runs after each change of busy state and on show and hide. Starting an animation that already
// runs does nothing, so a repeated call does not jerk the arc back.
void FooterCircleButton::runSpin()
{
    // Only a busy button that can be seen turns.
    if (m_busy && isVisible())
        m_spin->start();
    else
        m_spin->stop();
}

void FooterCircleButton::showEvent(QShowEvent* event)
{
    ShellButton::showEvent(event);
    runSpin();
}

void FooterCircleButton::hideEvent(QHideEvent* event)
{
    ShellButton::hideEvent(event);
    runSpin();
}

bool FooterCircleButton::hitButton(const QPoint& pos) const
{
    if (m_busy)
        return false;
    // Corners of the square widget lie outside the circle and do not press. With diameter 40, the
    // point (3, 3) is 17 off the centre both ways: 289 + 289 = 578, more than 400.
    const QPointF offset = QPointF(pos) - QRectF(rect()).center();
    const qreal radius = m_diameter / 2.0;
    return offset.x() * offset.x() + offset.y() * offset.y() <= radius * radius;
}

void FooterCircleButton::keyPressEvent(QKeyEvent* event)
{
    // Busy, the keys that would press it do nothing.
    if (m_busy && !event->isAutoRepeat() &&
        (event->key() == Qt::Key_Space || event->key() == Qt::Key_Select)) {
        // An accepted key does not travel on to the parent widget.
        event->accept();
        return;
    }
    ShellButton::keyPressEvent(event);
}

void FooterCircleButton::mousePressEvent(QMouseEvent* event)
{
    ShellButton::mousePressEvent(event);
    // The base class has handled the press by now, so a press that hitButton turned down starts no
    // ripple.
    if (isDown()) {
        m_rippleCentre = event->position();
        // A second press within the 300 ms needs the stop, because start() is ignored while the
        // animation runs.
        m_ripple->stop();
        m_ripple->start();
    }
}

void FooterCircleButton::paintEvent(QPaintEvent*)
{
    const VorlenColors& colors = currentVorlenColors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The one-pixel inset leaves room for the outer half of the two-pixel focus ring.
    const QRectF circle = QRectF(rect()).adjusted(1, 1, -1, -1);
    painter.setPen(showsFocusRing() ? QPen(colors.textPrimary(), 2) : QPen(Qt::NoPen));
    painter.setBrush(fillColor());
    painter.drawEllipse(circle);

    const QColor foreground = foregroundColor();
    if (m_ripple->state() == QAbstractAnimation::Running) {
        const qreal t = m_ripple->currentValue().toDouble();
        QPainterPath clip;
        clip.addEllipse(circle);
        painter.save();
        painter.setClipPath(clip);
        QColor wash = foreground;
        // The wash fades as it grows: opacity is 0.24 at the start, 0.12 at t = 0.5 and 0 at the
        // end.
        wash.setAlphaF(0.24f * float(1.0 - t));
        painter.setPen(Qt::NoPen);
        painter.setBrush(wash);
        // The radius grows to a whole diameter, so even a ripple begun at the rim reaches the far
        // side; the clip cuts off the rest.
        const qreal reach = m_diameter * t;
        painter.drawEllipse(m_rippleCentre, reach, reach);
        painter.restore();
    } else if (underMouse() && isEnabled() && !m_busy) {
        QColor hover = foreground;
        hover.setAlphaF(0.08f);
        painter.setPen(Qt::NoPen);
        painter.setBrush(hover);
        painter.drawEllipse(circle);
    }

    if (m_busy) {
        const qreal inset = m_diameter / 4.0;
        const QRectF ring = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
        painter.setPen(QPen(foreground, 2, Qt::SolidLine, Qt::RoundCap));
        painter.setBrush(Qt::NoBrush);
        // drawArc counts in sixteenths of a degree, anticlockwise from three o'clock, so the minus
        // sign makes the arc turn clockwise. At 90 degrees the start is -1440, which is six
        // o'clock; the arc spans 270 degrees and leaves a quarter open.
        const int start = int(m_spin->currentValue().toDouble() * 16);
        painter.drawArc(ring, -start, 270 * 16);
        return;
    }
    if (m_glyph.isEmpty())
        return;
    const qreal icon = m_diameter * 0.45;
    paintMaterialIcon(painter, QRectF((width() - icon) / 2.0, (height() - icon) / 2.0, icon, icon), m_glyph,
                      foreground);
}

} // namespace vorlen
