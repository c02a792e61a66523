/*
 * Paints one meeting as a tile, two lines of text and a duration, from values that setMeeting
 * stores. The subtitle and duration arrive already formatted, and the name is kept as the button's
 * text. Selection is set from outside and changes both the background and the symbol; a click does
 * not change it here.
 */
#include "vorlen_client/shell/recent_meeting_row.h"

#include "vorlen_client/shell/shell_paint.h"
#include "vorlen_client/theme/current_colors.h"
#include "vorlen_client/widgets/material_icon.h"

#include <QFontMetrics>
#include <QPainter>

namespace vorlen {
namespace {

constexpr int kHeight = 48;
constexpr int kPadding = 8;
constexpr int kTile = 28;
constexpr int kGap = 10;

} // namespace

RecentMeetingRow::RecentMeetingRow(QWidget* parent) : ShellButton(parent)
{
    setObjectName(QStringLiteral("recentMeetingRow"));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Replaces everything the row shows but leaves the selection alone, so a row reused for another
// meeting needs setSelected as well.
void RecentMeetingRow::setMeeting(const Meeting& meeting, const QString& subtitle, const QString& duration)
{
    m_meeting = meeting;
    m_subtitle = subtitle;
    m_duration = duration;
    setText(meeting.displayName);
    setAccessibleName(meeting.displayName);
    // The painted subtitle and duration are not widgets of their own, so a screen reader learns
    // them only from this description.
    setAccessibleDescription(subtitle + QStringLiteral(", ") + duration);
    // The base class repaints for a changed text only; a new subtitle or duration under the same
    // name needs this call.
    update();
}

void RecentMeetingRow::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    update();
}

QSize RecentMeetingRow::sizeHint() const
{
    return {200, kHeight};
}

void RecentMeetingRow::paintEvent(QPaintEvent*)
{
    const VorlenColors& colors = currentVorlenColors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (m_selected || underMouse()) {
        painter.setPen(Qt::NoPen);
        // Selection wins over hover: a selected row keeps its stronger fill while the pointer is
        // on it.
        painter.setBrush(colorAtOpacity(colors.surfaceRaised(), m_selected ? 0.95 : 0.5));
        painter.drawRoundedRect(box, 10, 10);
    }
    // Drawn after the fill and on the same box, so a row that is both selected and focused shows
    // both.
    if (showsFocusRing()) {
        painter.setPen(QPen(colors.accent(), 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(box, 10, 10);
    }

    // At the usual height of 48 the tile sits at (48 - 28) / 2 = 10 from the top.
    const QRectF tile(kPadding, (height() - kTile) / 2.0, kTile, kTile);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colors.accentSoft());
    painter.drawRoundedRect(tile, 8, 8);
    paintMaterialIcon(painter, tile.adjusted(6, 6, -6, -6),
                      m_selected ? QStringLiteral("play_arrow") : QStringLiteral("graphic_eq"),
                      colors.accent());

    const QFont small = shellFont(11, QFont::Normal);
    // The duration is measured first because it is never shortened; the name and subtitle get what
    // it leaves.
    const int durationWidth = QFontMetrics(small).horizontalAdvance(m_duration);
    const int textLeft = kPadding + kTile + kGap;
    const int textRight = width() - kPadding - durationWidth - kGap;
    // With a width of 248 and a duration 20 wide, the text runs from 8 + 28 + 10 = 46 to 248 - 8 -
    // 20 - 10 = 210, which is 164. In a very narrow row the difference turns negative and is held
    // at 0.
    const int textWidth = qMax(0, textRight - textLeft);

    const QFont name = shellFont(13, QFont::DemiBold);
    const QFontMetrics nameMetrics(name);
    const QFontMetrics smallMetrics(small);
    // Both lines and the 2 pixels between them are centred as one block: heights of 16 and 14 make
    // 32, which starts at 8 in a row of 48.
    const int block = nameMetrics.height() + 2 + smallMetrics.height();
    const int top = (height() - block) / 2;

    painter.setFont(name);
    painter.setPen(colors.textPrimary());
    painter.drawText(QRect(textLeft, top, textWidth, nameMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     nameMetrics.elidedText(text(), Qt::ElideRight, textWidth));
    painter.setFont(small);
    painter.setPen(colors.textMuted());
    painter.drawText(QRect(textLeft, top + nameMetrics.height() + 2, textWidth, smallMetrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     smallMetrics.elidedText(m_subtitle, Qt::ElideRight, textWidth));
    // Begins one gap after the text area, so it ends exactly at the right padding, and uses the
    // full height to centre itself beside both lines.
    painter.drawText(QRect(textRight + kGap, 0, durationWidth, height()), Qt::AlignRight | Qt::AlignVCenter,
                     m_duration);
}

} // namespace vorlen
