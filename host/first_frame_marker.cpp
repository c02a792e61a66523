/*
 * Prints marker lines to stdout when a window, and optionally a named widget in it, is first
 * painted. An application-wide filter spots the paint events and queues each line for the next
 * turn of the event loop. The marker removes itself once both paints were seen and no queued line
 * is left.
 */
#include "host/first_frame_marker.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <cstdio>

namespace vorlen {

namespace {

bool requested()
{
    // Only the exact value "1" counts; unset, empty or "true" leaves the hook off.
    return qEnvironmentVariable(FirstFrameMarker::environmentVariable) == QLatin1String("1");
}

} // namespace

void FirstFrameMarker::installIfRequested(QWidget& window)
{
    if (requested())
        QCoreApplication::instance()->installEventFilter(new FirstFrameMarker(window));
}

void FirstFrameMarker::reportIfRequested(const char* line)
{
    if (!requested())
        return;
    std::fputs(line, stdout);
    std::fputc('\n', stdout);
    // Stdout to a pipe is fully buffered, so without the flush a waiting process would get the
    // line late.
    std::fflush(stdout);
}

// With no widget name given, the named paint counts as done from the start, and the first frame
// alone completes the marker.
FirstFrameMarker::FirstFrameMarker(QWidget& window)
    : QObject(&window), m_window(&window), m_paintedName(qEnvironmentVariable(paintedVariable)),
      m_namedPainted(m_paintedName.isEmpty())
{}

bool FirstFrameMarker::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Paint || !watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (widget->window() != m_window)
        return false;
    // The whole frame is painted and flushed within the current event; the line follows it.
    if (!m_painted) {
        m_painted = true;
        ++m_pending;
        QTimer::singleShot(0, this, [this] { report(line); });
    }
    // A list's rows are painted by its viewport, which carries no name of its own.
    const QWidget* parent = widget->parentWidget();
    const bool named = widget->objectName() == m_paintedName ||
                       (parent && parent->objectName() == m_paintedName &&
                        widget->objectName() == QLatin1String("qt_scrollarea_viewport"));
    // An empty name would match every unnamed widget, but the flag is already true in that case.
    if (!m_namedPainted && named) {
        m_namedPainted = true;
        ++m_pending;
        QTimer::singleShot(0, this, [this] { report("painted " + m_paintedName.toUtf8()); });
    }
    return false;
}

void FirstFrameMarker::report(const QByteArray& text)
{
    reportIfRequested(text.constData());
    // One paint event can queue both lines, making the count 2: the first report leaves 1 and the
    // marker stays, the second reaches 0 and ends it.
    if (--m_pending == 0 && m_painted && m_namedPainted) {
        QCoreApplication::instance()->removeEventFilter(this);
        deleteLater();
    }
}

} // namespace vorlen
