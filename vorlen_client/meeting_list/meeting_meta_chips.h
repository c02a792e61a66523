#pragma once

#include "vorlen_client/meeting_list/meeting_chip.h"

#include <QList>
#include <QRectF>

class QPainter;

namespace vorlen {

struct Meeting;
class VorlenColors;
class VorlenL10n;

// A meeting's status and topic chips in a row that wraps, 6 points apart both ways.
class MeetingMetaChips
{
public:
    static constexpr qreal gap = 6;

    MeetingMetaChips(const Meeting& meeting, bool compact, const VorlenColors& colors,
                     const VorlenL10n& texts);
    explicit MeetingMetaChips(QList<MeetingChip> chips);

    const QList<MeetingChip>& chips() const { return m_chips; }

    // Each chip's box for the width, relative to the row's top left corner.
    QList<QRectF> boxes(qreal width) const;
    // 0 for a row without chips.
    qreal height(qreal width) const;
    // The same height from the labels alone, as list rows are measured.
    static qreal heightFor(const Meeting& meeting, bool compact, const VorlenL10n& texts, qreal width);
    void paint(QPainter& painter, const QPointF& topLeft, qreal width, const VorlenColors& colors) const;

private:
    QList<MeetingChip> m_chips;
};

} // namespace vorlen
