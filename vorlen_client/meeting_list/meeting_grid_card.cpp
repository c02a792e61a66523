/*
 * Lays out and paints meetings as tiles of one size, two to a row. The sizes start from the
 * viewport's width: sizeHint turns it into the cell size, and paint derives the tile inside that
 * cell from the same width, so both have to keep using the same helpers. layout places the parts
 * relative to the tile's own corner, and paint moves them to the tile's place in the view. The
 * model and the view are plain pointers read on each call, so they must live as long as the
 * delegate is in use.
 */
#include "vorlen_client/meeting_list/meeting_grid_card.h"

#include "vorlen_client/l10n/vorlen_l10n.h"
#include "vorlen_client/library/meeting_formatters.h"
#include "vorlen_client/meeting_list/meeting_card_content.h"
#include "vorlen_client/meeting_list/meeting_list_card.h"
#include "vorlen_client/meeting_list/meeting_list_model.h"
#include "vorlen_client/meeting_list/meeting_status_icon.h"
#include "vorlen_client/theme/current_colors.h"
#include "vorlen_client/theme/vorlen_text_theme.h"

#include <QAbstractItemView>
#include <QDateTime>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace vorlen {

namespace {

constexpr qreal kSectionGap = 8;
constexpr qreal kLineGap = 4;

} // namespace

int MeetingGridCard::cellWidth(qreal viewWidth)
{
    // The view wraps once a row reaches its width, so the cells stay a pixel short of it.
    return std::max(0, (int(viewWidth) - 1) / columns);
}

QSizeF MeetingGridCard::tileSize(qreal viewWidth)
{
    // Half the gap comes off each cell: a view 801 wide gives cells of 400 and tiles of 394 by 254
    // (394 / 1.55 = 254.19, rounded). The floor of 1 keeps the width positive while the view has
    // none.
    const qreal width = std::max(1.0, cellWidth(viewWidth) - gap / 2);
    return QSizeF(width, std::round(width / aspectRatio));
}

QRectF MeetingGridCard::tileRect(const QRect& cellRect, int row, qreal viewWidth)
{
    const QSizeF tile = tileSize(viewWidth);
    // Even rows form the left column. With cells of 400 the left tile ends at 394 and the right
    // one starts at 400 + 400 - 394 = 406, which leaves the gap of 12. QRect::right() would be one
    // less than this sum of left and width.
    const qreal left =
        row % columns == 0 ? cellRect.left() : cellRect.left() + cellRect.width() - tile.width();
    return QRectF(QPointF(left, cellRect.top()), tile);
}

MeetingGridCard::Layout MeetingGridCard::layout(const Meeting& meeting, const QString& facts,
                                                const QSizeF& tile, const VorlenColors& colors,
                                                const VorlenL10n& texts)
{
    Layout result;
    result.contentWidth = std::max(0.0, tile.width() - 2 * padding);
    result.icon = QRectF(padding, padding, iconSize, iconSize);
    result.duration = formatMeetingDuration(meeting.durationMs);

    qreal y = padding + iconSize + kSectionGap;
    result.nameTop = y;
    result.name = PaintedText::layout(meeting.displayName, VorlenTextTheme::listItem(colors.textPrimary()),
                                      result.contentWidth, 2);
    y += result.name.height();
    // Nothing reads y after the summary, because the parts below are placed upwards from the
    // bottom edge.
    if (const auto title = summaryTitle(meeting)) {
        y += kLineGap;
        result.summaryTop = y;
        result.summary = PaintedText::layout(*title, VorlenTextTheme::caption(colors.textPrimary()),
                                             result.contentWidth, 1);
    }

    // Facts and chips sit at the bottom; the flexible space is between them and the name.
    result.chips = MeetingMetaChips(meeting, true, colors, texts);
    const qreal chipsHeight = result.chips.height(result.contentWidth);
    result.chipsTop = tile.height() - padding - chipsHeight;
    result.facts =
        PaintedText::layout(facts, VorlenTextTheme::caption(colors.textMuted()), result.contentWidth, 2);
    // In a tile 254 high, chips of height 20 start at 254 - 14 - 20 = 220 and facts of height 32
    // at 220 - 8 - 32 = 180. When the chips take no height, the section gap falls away and the
    // facts end at the bottom padding.
    result.factsTop = result.chipsTop - (chipsHeight > 0 ? kSectionGap : 0) - result.facts.height();
    return result;
}

MeetingGridCard::MeetingGridCard(const MeetingListModel* model, const QAbstractItemView* view,
                                 QObject* parent)
    : QStyledItemDelegate(parent), m_model(model), m_view(view)
{}

QSize MeetingGridCard::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    const int width = m_view->viewport()->width();
    // The vertical gap lies below the tile, since tileRect starts the tile at the top of its cell.
    return QSize(cellWidth(width), int(tileSize(width).height() + gap));
}

void MeetingGridCard::paint(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const
{
    const int row = index.row();
    const Meeting& meeting = m_model->meetingAt(row);
    const VorlenColors& colors = currentVorlenColors();
    const VorlenL10n texts = l10n();
    const QString facts = meetingGridFacts(meeting, m_model->folderNameAt(row), m_model->showFolderName(),
                                           texts, QDateTime::currentDateTime());
    const QRectF tile = tileRect(option.rect, row, m_view->viewport()->width());
    const Layout placed = layout(meeting, facts, tile.size(), colors, texts);

    const bool focused = (option.state & QStyle::State_HasFocus) && m_view->hasFocus();
    MeetingListCard::paintFrame(*painter, tile, colors, focused);
    painter->save();
    // The clip keeps the content inside the tile, and the save and restore around it keep the clip
    // from reaching the next one.
    painter->setClipRect(tile);
    const QPointF origin = tile.topLeft();
    MeetingStatusIcon::paint(*painter, placed.icon.translated(origin), meeting.status, colors);
    const qreal left = origin.x() + padding;
    paintTabularText(*painter, QRectF(left, origin.y() + padding, placed.contentWidth, iconSize),
                     VorlenTextTheme::sectionMeta(colors.textMuted()).font(), placed.duration,
                     colors.textMuted(), Qt::AlignRight);
    placed.name.paint(*painter, QPointF(left, origin.y() + placed.nameTop), placed.contentWidth,
                      colors.textPrimary());
    if (placed.summary)
        placed.summary->paint(*painter, QPointF(left, origin.y() + placed.summaryTop), placed.contentWidth,
                              colors.textPrimary());
    placed.facts.paint(*painter, QPointF(left, origin.y() + placed.factsTop), placed.contentWidth,
                       colors.textMuted());
    placed.chips.paint(*painter, QPointF(left, origin.y() + placed.chipsTop), placed.contentWidth, colors);
    painter->restore();
}

} // namespace vorlen
