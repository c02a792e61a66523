#include "vorlen_client/library/processing_poll.h"

#include <QTimer>

namespace vorlen {

ProcessingPoll::ProcessingPoll(std::function<void()> refetch, QObject* parent)
    : QObject(parent), m_refetch(std::move(refetch)), m_timer(new QTimer(this))
{
    m_timer->setInterval(intervalMs);
    connect(m_timer, &QTimer::timeout, this, &ProcessingPoll::tick);
    syncTimer();
}

ProcessingPoll::~ProcessingPoll() = default;

void ProcessingPoll::takeAnswer(std::optional<bool> processing)
{
    if (processing)
        m_processing = *processing;
}

void ProcessingPoll::forget()
{
    m_processing = false;
}

void ProcessingPoll::setShown(bool shown)
{
    m_shown = shown;
    syncTimer();
}

bool ProcessingPoll::isPolling() const
{
    return m_shown && m_processing;
}

// The timer runs while the page is shown and each tick decides: an answer that arrives between
// ticks then never has to restart it, and a tick keeps its 4-second rhythm.
void ProcessingPoll::syncTimer()
{
    if (m_shown && !m_timer->isActive())
        m_timer->start();
    else if (!m_shown)
        m_timer->stop();
}

void ProcessingPoll::tick()
{
    if (isPolling() && m_refetch)
        m_refetch();
}

} // namespace vorlen
