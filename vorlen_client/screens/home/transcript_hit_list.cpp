/*
 * Gives mouse and keyboard one way to open a row, as both end in the m_onOpen callback with the
 * row's number.
 */
#include "vorlen_client/screens/home/transcript_hit_list.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace vorlen {

TranscriptHitList::TranscriptHitList(QWidget* parent) : QListView(parent)
{
    setObjectName(QStringLiteral("transcriptHits"));
    setMouseTracking(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setFrameShape(QFrame::NoFrame);
    // The view may take one row's height for all, which holds because the delegate's sizeHint
    // depends on the font alone.
    setUniformItemSizes(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAttribute(Qt::WA_Hover);
}

void TranscriptHitList::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) && currentIndex().isValid()) {
        if (m_onOpen)
            m_onOpen(currentIndex().row());
        event->accept();
        return;
    }
    QListView::keyPressEvent(event);
}

void TranscriptHitList::mouseReleaseEvent(QMouseEvent* event)
{
    // The row is looked up before QListView handles the release and opened after it, once the
    // selection is settled.
    const QModelIndex index = indexAt(event->position().toPoint());
    QListView::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && index.isValid() && m_onOpen)
        m_onOpen(index.row());
}

} // namespace vorlen
