/*
 * Fits a frameless dialog to the lower edge of its parent's top-level window on every show, so a
 * window resized in between is measured afresh.
 */
#include "vorlen_client/widgets/bottom_sheet.h"

#include <QShowEvent>

namespace vorlen {

BottomSheet::BottomSheet(QWidget* parent, double heightShare)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), m_heightShare(heightShare)
{
    setModal(true);
}

void BottomSheet::showEvent(QShowEvent* event)
{
    place();
    QDialog::showEvent(event);
}

void BottomSheet::place()
{
    const QWidget* window = parentWidget() ? parentWidget()->window() : nullptr;
    if (!window)
        return;
    const QRect frame = window->geometry();
    const int height = int(frame.height() * m_heightShare);
    // A window at y 100, 600 high, with a share of 0.5 puts the sheet at y 400.
    setGeometry(frame.x(), frame.y() + frame.height() - height, frame.width(), height);
}

} // namespace vorlen
