/*
 * Draws an item of the drop-down as usual and then, if it has badge text, a rounded badge over its
 * right end.
 */
#include "vorlen_client/screens/review/translation/translated_badge_delegate.h"

#include "vorlen_client/theme/current_colors.h"

#include <QPainter>

namespace vorlen {

void TranslatedBadgeDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const
{
    QStyledItemDelegate::paint(painter, option, index);
    const QString badge = index.data(badgeRole).toString();
    if (badge.isEmpty())
        return;
    const VorlenColors& colors = currentVorlenColors();
    QFont font = option.font;
    font.setPixelSize(11);
    font.setWeight(QFont::DemiBold);
    const int width = QFontMetrics(font).horizontalAdvance(badge) + 12;
    // In a row from x = 0 with right() at 299, a text 58 wide gives a box 70 wide, from 221 to
    // 291.
    const QRectF box(option.rect.right() - width - 8, option.rect.center().y() - 9, width, 18);
    // The view paints its other items with the same painter, so its state is put back afterwards.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(colors.accentSoft());
    painter->drawRoundedRect(box, 9, 9);
    painter->setFont(font);
    painter->setPen(colors.accent());
    painter->drawText(box, Qt::AlignCenter, badge);
    painter->restore();
}

} // namespace vorlen
