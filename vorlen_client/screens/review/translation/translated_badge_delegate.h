#pragma once

#include <QStyledItemDelegate>

namespace vorlen {

// Draws a language of the drop-down with a small "Translated" badge at its end when the item
// carries the badge text.
class TranslatedBadgeDelegate : public QStyledItemDelegate
{
public:
    static constexpr int badgeRole = Qt::UserRole + 1;

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};

} // namespace vorlen
