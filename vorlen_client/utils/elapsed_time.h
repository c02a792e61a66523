#pragma once

#include <QString>

namespace vorlen {

// Minutes with at least two digits, ":", seconds with two (00:00, 03:07, 125:00).
inline QString formatElapsed(qint64 ms)
{
    const qint64 clamped = ms < 0 ? 0 : ms;
    return QStringLiteral("%1:%2")
        .arg(clamped / 60000, 2, 10, QLatin1Char('0'))
        .arg((clamped / 1000) % 60, 2, 10, QLatin1Char('0'));
}

} // namespace vorlen
