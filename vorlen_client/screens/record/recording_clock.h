#pragma once

#include <QtGlobal>
#include <optional>

namespace vorlen {

// The recorded time of one take: wall time since the start, less the pauses. A value: every
// change takes the current time from the caller, so it is tested without a clock.
class RecordingClock
{
public:
    // A stopped clock that reads 0.
    RecordingClock() = default;

    static RecordingClock startedAt(qint64 nowMs);
    RecordingClock pausedAt(qint64 nowMs) const;
    RecordingClock resumedAt(qint64 nowMs) const;
    // Leaves `ms` of wall time out, as a pause would: time in which nothing was recorded (the
    // machine slept, the sound server restarted). While paused the time is out already.
    RecordingClock withGap(qint64 ms) const;

    bool isStarted() const { return m_startedAt.has_value(); }
    bool isPaused() const { return m_pausedAt.has_value(); }
    // Never below 0, also when the wall clock was set back.
    qint64 elapsedAt(qint64 nowMs) const;

    friend bool operator==(const RecordingClock&, const RecordingClock&) = default;

private:
    std::optional<qint64> m_startedAt;
    std::optional<qint64> m_pausedAt;
    qint64 m_pausedTotal = 0;
};

} // namespace vorlen
