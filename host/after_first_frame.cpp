/*
 * Delays an action until a window has painted, by an application-wide event filter with a
 * single-shot timer as fallback. Whichever comes first leads to fire().
 */
#include "host/after_first_frame.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace vorlen {

void AfterFirstFrame::run(QWidget& window, std::function<void()> action)
{
    QCoreApplication::instance()->installEventFilter(new AfterFirstFrame(window, std::move(action)));
}

AfterFirstFrame::AfterFirstFrame(QWidget& window, std::function<void()> action)
    : QObject(&window), m_window(&window), m_action(std::move(action)), m_fallback(new QTimer(this))
{
    m_fallback->setSingleShot(true);
    connect(m_fallback, &QTimer::timeout, this, &AfterFirstFrame::fire);
    m_fallback->start(unpaintedDelayMs);
}

bool AfterFirstFrame::eventFilter(QObject* watched, QEvent* event)
{
    // The filter sees the events of every object in the application, so a paint counts if its
    // widget belongs to the window, child widgets included.
    if (m_fired || event->type() != QEvent::Paint || !watched->isWidgetType() ||
        static_cast<QWidget*>(watched)->window() != m_window)
        return false;
    // The frame is flushed once the paint event returns; the action follows on the next turn.
    m_fallback->stop();
    QTimer::singleShot(0, this, &AfterFirstFrame::fire);
    m_fired = true;
    return false;
}

void AfterFirstFrame::fire()
{
    // The action moves to a local because it may destroy the window, and with it this child
    // object, while it is still running.
    m_fired = true;
    QCoreApplication::instance()->removeEventFilter(this);
    const auto action = std::move(m_action);
    m_action = nullptr;
    deleteLater();
    if (action)
        action();
}

} // namespace vorlen
