/*
 * Lays a meeting's chips out in wrapping lines, measures that layout and paints it. One flow()
 * places the boxes for boxes() and for heightFor(), so a height found from labels alone follows
 * the same wrapping as the painted chips.
 */
#include "vorlen_client/meeting_list/meeting_meta_chips.h"

#include "vorlen_client/library/meeting_formatters.h"
#include "vorlen_client/meeting_list/meeting_card_content.h"
#include "vorlen_client/theme/vorlen_colors.h"
#include "vorlen_models/meeting.h"

#include <QPainter>

namespace vorlen {

MeetingMetaChips::MeetingMetaChips(const Meeting& meeting, bool compact, const VorlenColors& colors,
                                   const VorlenL10n& texts)
    : m_chips(meetingMetaChipList(meeting, compact, colors, texts))
{}

MeetingMetaChips::MeetingMetaChips(QList<MeetingChip> chips) : m_chips(std::move(chips)) {}

namespace {

// Chips left to right, a new line when the next one does not fit.
template <typename Place> void flow(const QList<qreal>& widths, qreal width, Place place)
{
    // A line's first chip never wraps, even if it is wider than the row. For width 100, chips of
    // 40, 50 and 30 start at 0, at 46 (ending at 96) and, since 102 + 30 is too wide, on a new
    // line.
    qreal x = 0;
    qreal y = 0;
    for (const qreal chipWidth : widths) {
        if (x > 0 && x + chipWidth > width) {
            x = 0;
            y += MeetingChip::height + MeetingMetaChips::gap;
        }
        place(QRectF(x, y, chipWidth, MeetingChip::height));
        x += chipWidth + MeetingMetaChips::gap;
    }
}

qreal flowHeight(const QList<qreal>& widths, qreal width)
{
    // Stays 0 without chips; otherwise the last box placed is on the lowest line.
    qreal bottom = 0;
    flow(widths, width, [&](const QRectF& box) { bottom = box.bottom(); });
    return bottom;
}

} // namespace

QList<QRectF> MeetingMetaChips::boxes(qreal width) const
{
    QList<qreal> widths;
    widths.reserve(m_chips.size());
    for (const MeetingChip& chip : m_chips)
        widths.append(chip.width(width));
    QList<QRectF> result;
    result.reserve(m_chips.size());
    flow(widths, width, [&](const QRectF& box) { result.append(box); });
    return result;
}

qreal MeetingMetaChips::height(qreal width) const
{
    const QList<QRectF> placed = boxes(width);
    return placed.isEmpty() ? 0 : placed.last().bottom();
}

// The chips counted here must match those the constructor gets from meetingMetaChipList(), or the
// measured height and the painted one drift apart.
qreal MeetingMetaChips::heightFor(const Meeting& meeting, bool compact, const VorlenL10n& texts, qreal width)
{
    QList<qreal> widths;
    if (meeting.status != MeetingStatus::ready)
        widths.append(MeetingChip::widthFor(meetingStatusLabel(meeting.status, texts), width));
    for (const QString& topic : meeting.categoryTopics.mid(0, compact ? compactTopicChips : fullTopicChips))
        widths.append(MeetingChip::widthFor(topic, width));
    return flowHeight(widths, width);
}

void MeetingMetaChips::paint(QPainter& painter, const QPointF& topLeft, qreal width,
                             const VorlenColors& colors) const
{
    QColor outline = colors.border();
    // Scales the theme's own alpha: 1.0 becomes 0.7, and 0.5 becomes 0.35.
    outline.setAlphaF(outline.alphaF() * 0.7f);
    const QList<QRectF> placed = boxes(width);
    for (int i = 0; i < m_chips.size(); ++i)
        m_chips.at(i).paint(painter, topLeft + placed.at(i).topLeft(), placed.at(i).width(), outline);
}

} // namespace vorlen
