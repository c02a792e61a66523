#pragma once

#include "vorlen_models/meeting_status.h"

#include <QColor>
#include <QString>

class QPainter;
class QRectF;

namespace vorlen {

class VorlenColors;

// A rounded square on the soft accent with the status's icon at half its size.
class MeetingStatusIcon
{
public:
    static constexpr qreal cornerRadius = 8;

    static QString iconName(MeetingStatus status);
    static QColor iconColor(MeetingStatus status, const VorlenColors& colors);
    // box is the size x size square.
    static void paint(QPainter& painter, const QRectF& box, MeetingStatus status, const VorlenColors& colors);
};

} // namespace vorlen
