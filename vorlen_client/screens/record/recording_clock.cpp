/*
 * Pausing, resuming and gaps return an edited copy, so the caller must store it; ended pauses and
 * gaps share one total, while an open pause is subtracted on reading.
 */
#include "vorlen_client/screens/record/recording_clock.h"

#include <algorithm>

namespace vorlen {

RecordingClock RecordingClock::startedAt(qint64 nowMs)
{
    RecordingClock clock;
    clock.m_startedAt = nowMs;
    return clock;
}

RecordingClock RecordingClock::pausedAt(qint64 nowMs) const
{
    RecordingClock clock = *this;
    // A repeated pause keeps the first pause time, so none of the pause counts as recorded.
    if (clock.isStarted() && !clock.isPaused())
        clock.m_pausedAt = nowMs;
    return clock;
}

RecordingClock RecordingClock::resumedAt(qint64 nowMs) const
{
    RecordingClock clock = *this;
    if (clock.isPaused()) {
        clock.m_pausedTotal += std::max<qint64>(0, nowMs - *clock.m_pausedAt);
        clock.m_pausedAt.reset();
    }
    return clock;
}

RecordingClock RecordingClock::withGap(qint64 ms) const
{
    RecordingClock clock = *this;
    if (clock.isStarted() && !clock.isPaused())
        clock.m_pausedTotal += std::max<qint64>(0, ms);
    return clock;
}

qint64 RecordingClock::elapsedAt(qint64 nowMs) const
{
    if (!m_startedAt)
        return 0;
    const qint64 pausing = m_pausedAt ? std::max<qint64>(0, nowMs - *m_pausedAt) : 0;
    // Started at 1000 with 500 already left out and paused at 5000, it reads 3500 at 7000 and at
    // 9000.
    return std::max<qint64>(0, nowMs - *m_startedAt - m_pausedTotal - pausing);
}

} // namespace vorlen
