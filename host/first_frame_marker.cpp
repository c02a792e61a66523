#include "host/first_frame_marker.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <cstdio>

namespace vorlen {

void FirstFrameMarker::installIfRequested(QWidget& window)
{
    if (qEnvironmentVariable(environmentVariable) != QLatin1String("1"))
        return;
    QCoreApplication::instance()->installEventFilter(new FirstFrameMarker(window));
}

FirstFrameMarker::FirstFrameMarker(QWidget& window) : QObject(&window), m_window(&window) {}

bool FirstFrameMarker::eventFilter(QObject* watched, QEvent* event)
{
    if (m_painted || event->type() != QEvent::Paint || !watched->isWidgetType())
        return false;
    if (static_cast<QWidget*>(watched)->window() != m_window)
        return false;
    m_painted = true;
    // The whole frame is painted and flushed within the current event; the line follows it.
    QTimer::singleShot(0, this, [this] {
        std::fputs(line, stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
        QCoreApplication::instance()->removeEventFilter(this);
        deleteLater();
    });
    return false;
}

} // namespace vorlen
