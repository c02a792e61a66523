#pragma once

#include <QStyledItemDelegate>

namespace vorlen {

// One transcript hit in two lines: the meeting, where in it and when; then the snippet with
// the matched words in bold on the accent's soft colour.
class TranscriptHitDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

} // namespace vorlen
