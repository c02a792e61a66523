/*
 * A timer advances the start angle and asks for a repaint, and painting draws an arc of fixed
 * length from that angle.
 */
#include "vorlen_client/widgets/busy_spinner.h"

#include "vorlen_client/theme/current_colors.h"

#include <QPainter>
#include <QTimer>

namespace vorlen {

namespace {

constexpr int kTickMs = 33;
// 12 degrees every 33 ms makes a full turn in 30 ticks, about one second.
constexpr int kStepDegrees = 12;
constexpr int kArcDegrees = 270;

} // namespace

BusySpinner::BusySpinner(int size, QWidget* parent) : QWidget(parent), m_timer(new QTimer(this))
{
    setObjectName(QStringLiteral("busySpinner"));
    setFixedSize(size, size);
    m_timer->setInterval(kTickMs);
    connect(m_timer, &QTimer::timeout, this, [this] {
        m_angle = (m_angle + kStepDegrees) % 360;
        update();
    });
}

void BusySpinner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal pen = width() / 9.0;
    painter.setPen(QPen(currentVorlenColors().accent(), pen, Qt::SolidLine, Qt::RoundCap));
    // The stroke is centred on the box edge, so the inset keeps its outer half inside the widget.
    const QRectF box = QRectF(rect()).adjusted(pen, pen, -pen, -pen);
    // Qt takes sixteenths of a degree, counterclockwise; the minus turns it clockwise.
    painter.drawArc(box, -m_angle * 16, kArcDegrees * 16);
}

void BusySpinner::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_timer->start();
}

void BusySpinner::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_timer->stop();
}

} // namespace vorlen
