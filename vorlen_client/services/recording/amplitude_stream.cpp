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

void AmplitudeStream::connectNotify(const QMetaMethod& signal)
{
    if (signal == QMetaMethod::fromSignal(&AmplitudeStream::levelChanged) && listenerCount() == 1 &&
        !m_closed && m_onFirstListener)
        m_onFirstListener();
}

void AmplitudeStream::disconnectNotify(const QMetaMethod& signal)
{
    // An invalid method stands for "all signals" (disconnect() without arguments).
    if (signal.isValid() && signal != QMetaMethod::fromSignal(&AmplitudeStream::levelChanged))
        return;
    if (listenerCount() == 0 && m_onLastListenerGone)
        m_onLastListenerGone();
}

} // namespace vorlen
