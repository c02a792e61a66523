#include "vorlen_client/meeting_list/meeting_meta_chips.h"

#include "vorlen_client/meeting_list/meeting_card_content.h"
#include "vorlen_client/theme/vorlen_colors.h"

#include <QPainter>

namespace vorlen {

MeetingMetaChips::MeetingMetaChips(const Meeting& meeting, bool compact, const VorlenColors& colors,
                                   const VorlenL10n& texts)
    : m_chips(meetingMetaChipList(meeting, compact, colors, texts))
{}

MeetingMetaChips::MeetingMetaChips(QList<MeetingChip> chips) : m_chips(std::move(chips)) {}

QList<QRectF> MeetingMetaChips::boxes(qreal width) const
{
    QList<QRectF> result;
    result.reserve(m_chips.size());
    qreal x = 0;
    qreal y = 0;
    for (const MeetingChip& chip : m_chips) {
        const qreal chipWidth = chip.width(width);
        if (x > 0 && x + chipWidth > width) {
            x = 0;
            y += MeetingChip::height + gap;
        }
        result.append(QRectF(x, y, chipWidth, MeetingChip::height));
        x += chipWidth + gap;
    }
    return result;
}

qreal MeetingMetaChips::height(qreal width) const
{
    const QList<QRectF> placed = boxes(width);
    return placed.isEmpty() ? 0 : placed.last().bottom();
}

void MeetingMetaChips::paint(QPainter& painter, const QPointF& topLeft, qreal width,
                             const VorlenColors& colors) const
{
    QColor outline = colors.border();
    outline.setAlphaF(outline.alphaF() * 0.7f);
    const QList<QRectF> placed = boxes(width);
    for (int i = 0; i < m_chips.size(); ++i)
        m_chips.at(i).paint(painter, topLeft + placed.at(i).topLeft(), placed.at(i).width(), outline);
}

} // namespace vorlen
