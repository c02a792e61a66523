/*
 * Paints a round button that shows play, pause or a turning arc, depending on the state its owner
 * sets. A click does not flip the icon; that takes a call to setState, which also starts or stops
 * the animation and renames the button. The animation only supplies an angle and asks for
 * repaints, and paintEvent reads the angle back.
 */
#include "vorlen_client/screens/review/playback/play_button.h"

#include "vorlen_client/l10n/vorlen_l10n.h"
#include "vorlen_client/theme/current_colors.h"
#include "vorlen_client/widgets/material_icon.h"

#include <QEvent>
#include <QPainter>
#include <QVariantAnimation>

namespace vorlen {

PlayButton::PlayButton(QWidget* parent) : QAbstractButton(parent), m_spin(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("playButton"));
    setFixedSize(diameter, diameter);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    m_spin->setStartValue(0);
    m_spin->setEndValue(360);
    m_spin->setDuration(900);
    // A loop count of -1 repeats until stop(), one turn every 900 ms.
    m_spin->setLoopCount(-1);
    connect(m_spin, &QVariantAnimation::valueChanged, this, [this] { update(); });
    relabel();
}

void PlayButton::setState(bool playing, bool loading)
{
    if (playing == m_playing && loading == m_loading)
        return;
    m_playing = playing;
    m_loading = loading;
    // Stopping matters as much as starting: a running animation would keep repainting an icon that
    // does not move.
    if (m_loading)
        m_spin->start();
    else
        m_spin->stop();
    relabel();
    update();
}

void PlayButton::relabel()
{
    const QString label = m_playing ? l10n().pauseMedia() : l10n().playMedia();
    setToolTip(label);
    setAccessibleName(label);
}

void PlayButton::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        relabel();
    // The base class must see the event too, since it handles the change of enabled state that the
    // fill's opacity depends on.
    QAbstractButton::changeEvent(event);
}

void PlayButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const VorlenColors& colors = currentVorlenColors();
    QColor fill = colors.accent();
    if (!isEnabled())
        fill.setAlphaF(0.45);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawEllipse(rect());
    if (hasFocus()) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(colors.textPrimary(), 1.5));
        // Drawn 1 inside the edge, so the 1.5 wide pen is not cut off.
        painter.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
    const double s = diameter;
    if (m_loading) {
        const double inset = 0.28 * s;
        painter.setPen(QPen(colors.onAccent(), 2, Qt::SolidLine, Qt::RoundCap));
        painter.setBrush(Qt::NoBrush);
        // Qt counts arc angles in sixteenths of a degree, counterclockwise, so the minus sign
        // makes the three-quarter arc turn clockwise. The inset is 0.28 * 42 = 11.76, which leaves
        // a box of 18.48.
        painter.drawArc(QRectF(inset, inset, s - 2 * inset, s - 2 * inset),
                        -m_spin->currentValue().toInt() * 16, 270 * 16);
        return;
    }
    const double icon = 0.45 * s;
    paintMaterialIcon(painter, QRectF((s - icon) / 2, (s - icon) / 2, icon, icon),
                      m_playing ? QStringLiteral("pause") : QStringLiteral("play_arrow"), colors.onAccent());
}

} // namespace vorlen
