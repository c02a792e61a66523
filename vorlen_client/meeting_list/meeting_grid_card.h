#pragma once

#include "vorlen_client/meeting_list/meeting_meta_chips.h"
#include "vorlen_client/meeting_list/painted_text.h"

#include <QStyledItemDelegate>
#include <optional>

class QAbstractItemView;

namespace vorlen {

class MeetingListModel;
struct Meeting;

// Paints one grid tile: two tiles a row, 12 points apart both ways, each 1.55 times as wide
// as high. Tiles have no menu. Each cell is half the view's width and holds its tile plus
// its share of the gaps.
class MeetingGridCard : public QStyledItemDelegate
{
    Q_OBJECT

public:
    static constexpr int columns = 2;
    static constexpr qreal gap = 12;
    static constexpr qreal aspectRatio = 1.55;
    static constexpr qreal padding = 14;
    static constexpr qreal iconSize = 36;

    struct Layout
    {
        QRectF icon;
        QString duration;
        PaintedText name;
        qreal nameTop = 0;
        std::optional<PaintedText> summary;
        qreal summaryTop = 0;
        PaintedText facts;
        qreal factsTop = 0;
        // Always present in a tile, possibly without chips.
        MeetingMetaChips chips{QList<MeetingChip>()};
        qreal chipsTop = 0;
        qreal contentWidth = 0;
    };

    // Each of the two cells of a row: its tile and half the gap between the tiles.
    static int cellWidth(qreal viewWidth);
    // The tile's size for a view of the given width.
    static QSizeF tileSize(qreal viewWidth);
    // The tile inside a cell: the left column's tiles start at the cell's left edge, the right
    // column's end at the cell's right edge.
    static QRectF tileRect(const QRect& cellRect, int row, qreal viewWidth);
    static Layout layout(const Meeting& meeting, const QString& facts, const QSizeF& tile,
                         const VorlenColors& colors, const VorlenL10n& texts);

    MeetingGridCard(const MeetingListModel* model, const QAbstractItemView* view, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    const MeetingListModel* m_model;
    const QAbstractItemView* m_view;
};

} // namespace vorlen
