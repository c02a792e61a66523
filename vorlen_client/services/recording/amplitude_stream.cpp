#include "vorlen_client/services/recording/amplitude_stream.h"

#include <QMetaMethod>

namespace vorlen {

AmplitudeStream::AmplitudeStream(std::function<void()> onFirstListener,
                                 std::function<void()> onLastListenerGone, QObject* parent)
    : QObject(parent), m_onFirstListener(std::move(onFirstListener)),
      m_onLastListenerGone(std::move(onLastListenerGone))
{}

int AmplitudeStream::listenerCount() const
{
    return receivers(SIGNAL(levelChanged(double)));
}

bool AmplitudeStream::hasListener() const
{
    return listenerCount() > 0;
}

void AmplitudeStream::add(double level)
{
    if (!m_closed)
        emit levelChanged(level);
}

void AmplitudeStream::close()
{
    if (m_closed)
        return;
    m_closed = true;
    emit closed();
}

// Qt may call the notifications with its connection lock held, and the owner's answers connect
// and disconnect (which takes that lock again): they run once the notification has returned.
void AmplitudeStream::connectNotify(const QMetaMethod& signal)
{
    if (signal == QMetaMethod::fromSignal(&AmplitudeStream::levelChanged))
        scheduleListenerCheck();
}

void AmplitudeStream::disconnectNotify(const QMetaMethod& signal)
{
    // An invalid method stands for "all signals" (disconnect() without arguments).
    if (!signal.isValid() || signal == QMetaMethod::fromSignal(&AmplitudeStream::levelChanged))
        scheduleListenerCheck();
}

void AmplitudeStream::scheduleListenerCheck()
{
    if (m_checkQueued)
        return;
    m_checkQueued = true;
    QMetaObject::invokeMethod(this, &AmplitudeStream::checkListeners, Qt::QueuedConnection);
}

void AmplitudeStream::checkListeners()
{
    m_checkQueued = false;
    const bool listened = !m_closed && listenerCount() > 0;
    if (listened == m_listened)
        return;
    m_listened = listened;
    if (listened && m_onFirstListener)
        m_onFirstListener();
    else if (!listened && m_onLastListenerGone)
        m_onLastListenerGone();
}

} // namespace vorlen
