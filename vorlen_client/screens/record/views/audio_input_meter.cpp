/*
 * Shows a sound level as a row of small bars that light up and go dark one by one. setLevel turns
 * the level into a count of lit segments and starts a fade only where a segment's target changed.
 * Each fade writes its own entry of m_light and asks for a repaint, and paintEvent takes the
 * colours from m_light, not from the level itself.
 */
#include "vorlen_client/screens/record/views/audio_input_meter.h"

#include "vorlen_client/theme/current_colors.h"

#include <QPainter>
#include <QVariantAnimation>
#include <cmath>

namespace vorlen {

namespace {

QColor mix(const QColor& from, const QColor& to, double t)
{
    const auto lerp = [t](float a, float b) { return a + (b - a) * float(t); };
    return QColor::fromRgbF(lerp(from.redF(), to.redF()), lerp(from.greenF(), to.greenF()),
                            lerp(from.blueF(), to.blueF()), lerp(from.alphaF(), to.alphaF()));
}

} // namespace

AudioInputMeter::AudioInputMeter(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("audioInputMeter"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(segmentHeight);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    // The index is captured by value, so each animation writes only its own entry; the meter is
    // the parent and deletes them.
    for (int i = 0; i < segmentCount; ++i) {
        auto* fade = new QVariantAnimation(this);
        fade->setDuration(fadeMs);
        connect(fade, &QVariantAnimation::valueChanged, this, [this, i](const QVariant& value) {
            m_light[std::size_t(i)] = value.toDouble();
            update();
        });
        m_fades[std::size_t(i)] = fade;
    }
}

int AudioInputMeter::litSegments(double level)
{
    if (!(level > 0)) // NaN too
        return 0;
    const double clamped = level > 1 ? 1.0 : level;
    // With 24 segments 0.5 lights 12; 0.02 gives 0.48 and lights none, 0.03 gives 0.72 and lights
    // one.
    return int(std::lround(clamped * segmentCount));
}

void AudioInputMeter::setLevel(double level)
{
    m_level = level;
    const int lit = litSegments(level);
    if (lit == m_lit)
        return;
    m_lit = lit;
    // Hidden, nothing would show the fade: segments take their colour at once.
    const bool animate = isVisible();
    for (int i = 0; i < segmentCount; ++i) {
        const double target = i < lit ? 1.0 : 0.0;
        QVariantAnimation* fade = m_fades[std::size_t(i)];
        const bool heading =
            fade->state() == QAbstractAnimation::Running && fade->endValue().toDouble() == target;
        // A segment resting at its target or already fading towards it is left alone; a restart
        // would stretch the fade by another full fadeMs.
        if (heading || (fade->state() != QAbstractAnimation::Running && m_light[std::size_t(i)] == target))
            continue;
        // Without the stop, a fade still running could overwrite the value set directly below.
        fade->stop();
        if (!animate) {
            m_light[std::size_t(i)] = target;
            continue;
        }
        // Starting from the present light lets a fade that turns back midway go on without a jump.
        fade->setStartValue(m_light[std::size_t(i)]);
        fade->setEndValue(target);
        fade->start();
    }
    update();
}

double AudioInputMeter::segmentLight(int index) const
{
    return index >= 0 && index < segmentCount ? m_light[std::size_t(index)] : 0.0;
}

QSize AudioInputMeter::sizeHint() const
{
    return {segmentCount * 8 + (segmentCount - 1) * segmentGap, segmentHeight};
}

QSize AudioInputMeter::minimumSizeHint() const
{
    return {segmentCount * 2 + (segmentCount - 1) * segmentGap, segmentHeight};
}

void AudioInputMeter::paintEvent(QPaintEvent*)
{
    const VorlenColors& colors = currentVorlenColors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // At a width of 261 this is (261 - 69) / 24 = 8; the floor of 1 keeps segments visible in a
    // very narrow meter.
    const qreal segment = qMax<qreal>(1, (width() - (segmentCount - 1) * segmentGap) / qreal(segmentCount));
    const qreal top = (height() - segmentHeight) / 2.0;
    for (int i = 0; i < segmentCount; ++i) {
        painter.setBrush(mix(colors.border(), colors.accent(), m_light[std::size_t(i)]));
        const QRectF box(i * (segment + segmentGap), top, segment, segmentHeight);
        painter.drawRoundedRect(box, 1.5, 1.5);
    }
}

} // namespace vorlen
