#include "vorlen_client/meeting_list/meeting_list_view.h"

#include "vorlen_client/meeting_list/meeting_list_accessible.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QScrollBar>

namespace vorlen {

MeetingListView::MeetingListView(QWidget* parent) : QListView(parent)
{
    MeetingListAccessible::install();
    setVerticalScrollMode(ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A scroll bar that came and went would change the width, and with it every row's height
    // and every tile's size: all of them would be measured again.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setSelectionMode(NoSelection);
    setEditTriggers(NoEditTriggers);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    setUniformItemSizes(false);
    // In one pass: a list in top-to-bottom flow shows no row before all are placed anyway, and
    // a relayout in batches would shrink the scroll range to the first batch and lose the
    // position on every refresh. Rows are cheap to measure (their heights are remembered).
    setLayoutMode(SinglePass);
    setResizeMode(Adjust);
    viewport()->setAutoFillBackground(false);
    viewport()->setCursor(Qt::PointingHandCursor);
    verticalScrollBar()->setSingleStep(24);
}

QRect MeetingListView::cardRect(int row) const
{
    if (!model() || row < 0 || row >= model()->rowCount())
        return {};
    const QRect item = visualRect(model()->index(row, 0));
    return m_cardRect ? m_cardRect(item, row) : item;
}

QRect MeetingListView::menuButtonRect(int row) const
{
    if (!m_menuRect || !model() || row < 0 || row >= model()->rowCount())
        return {};
    return m_menuRect(visualRect(model()->index(row, 0)), row);
}

void MeetingListView::mousePressEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    m_pressed = event->button() == Qt::LeftButton ? QPersistentModelIndex(index) : QPersistentModelIndex();
    QListView::mousePressEvent(event);
}

void MeetingListView::mouseReleaseEvent(QMouseEvent* event)
{
    QListView::mouseReleaseEvent(event);
    const QPoint pos = event->position().toPoint();
    const QModelIndex index = indexAt(pos);
    const bool sameRow = event->button() == Qt::LeftButton && index.isValid() && index == m_pressed;
    m_pressed = QPersistentModelIndex();
    if (!sameRow)
        return;
    const int row = index.row();
    if (menuButtonRect(row).contains(pos))
        requestMenu(row);
    else if (cardRect(row).contains(pos))
        emit openRequested(row);
}

void MeetingListView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // A double click is two clicks already; opening twice would push the meeting twice.
    event->accept();
}

void MeetingListView::keyPressEvent(QKeyEvent* event)
{
    const QModelIndex current = currentIndex();
    if (current.isValid()) {
        const bool menuKey = event->key() == Qt::Key_Menu ||
                             (event->key() == Qt::Key_F10 && event->modifiers() & Qt::ShiftModifier);
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
            event->key() == Qt::Key_Space) {
            emit openRequested(current.row());
            return;
        }
        if (menuKey && m_menuRect) {
            requestMenu(current.row());
            return;
        }
    }
    QListView::keyPressEvent(event);
}

void MeetingListView::requestMenu(int row)
{
    const QRect glyph = menuButtonRect(row);
    emit menuRequested(row, viewport()->mapToGlobal(glyph.isEmpty() ? QPoint() : glyph.bottomLeft()));
}

void MeetingListView::resizeEvent(QResizeEvent* event)
{
    QListView::resizeEvent(event);
    // Row heights follow the width (names and facts wrap), which the base view does not
    // relayout for in a top-to-bottom list.
    if (event->size().width() != event->oldSize().width())
        scheduleDelayedItemsLayout();
}

} // namespace vorlen
