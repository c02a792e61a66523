/*
 * Turns a meeting's status into a glyph name and a theme colour and draws the two as a rounded
 * tile. The lookups hold no state, and paint calls both itself, so a caller passes only the
 * painter, box, status and colours.
 */
#include "vorlen_client/meeting_list/meeting_status_icon.h"

#include "vorlen_client/theme/vorlen_colors.h"
#include "vorlen_client/widgets/material_icon.h"

#include <QPainter>
#include <QPainterPath>

namespace vorlen {

QString MeetingStatusIcon::iconName(MeetingStatus status)
{
    // There is no default label, so a compiler can warn when a new status lacks a case. A value
    // outside the cases gets the error glyph.
    switch (status) {
    case MeetingStatus::recording:
        return QStringLiteral("radio_button_unchecked");
    case MeetingStatus::processing:
        return QStringLiteral("hourglass_empty");
    case MeetingStatus::ready:
        return QStringLiteral("check_circle");
    case MeetingStatus::error:
        break;
    }
    return QStringLiteral("error");
}

QColor MeetingStatusIcon::iconColor(MeetingStatus status, const VorlenColors& colors)
{
    switch (status) {
    case MeetingStatus::processing:
        return colors.textMuted();
    case MeetingStatus::ready:
        return colors.accent();
    // Recording and error share the danger colour and differ only by glyph.
    case MeetingStatus::recording:
    case MeetingStatus::error:
        break;
    }
    return colors.danger();
}

void MeetingStatusIcon::paint(QPainter& painter, const QRectF& box, MeetingStatus status,
                              const VorlenColors& colors)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath square;
    square.addRoundedRect(box, cornerRadius, cornerRadius);
    painter.fillPath(square, colors.accentSoft());
    // A box 40 wide gives a 20 x 20 glyph, centred.
    const qreal icon = box.width() / 2;
    const QRectF glyph(box.center().x() - icon / 2, box.center().y() - icon / 2, icon, icon);
    paintMaterialIcon(painter, glyph, iconName(status), iconColor(status, colors));
    painter.restore();
}

} // namespace vorlen
