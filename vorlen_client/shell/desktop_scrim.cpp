/*
 * Darkens whatever lies beneath it with translucent black and accepts each mouse press, of
 * whichever button, before turning it into the pressed signal.
 */
#include "vorlen_client/shell/desktop_scrim.h"

#include <QMouseEvent>
#include <QPainter>

namespace vorlen {

DesktopScrim::DesktopScrim(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_NoSystemBackground);
}

void DesktopScrim::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    emit pressed();
}

void DesktopScrim::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), QColor(0, 0, 0, 138)); // black at 54 %
}

} // namespace vorlen
