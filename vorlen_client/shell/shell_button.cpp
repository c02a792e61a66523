/*
 * Remembers on each focus change whether Tab, Backtab or a shortcut brought the focus, which
 * subclasses query through showsFocusRing() while painting.
 */
#include "vorlen_client/shell/shell_button.h"

#include <QFocusEvent>

namespace vorlen {

ShellButton::ShellButton(QWidget* parent) : QAbstractButton(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    // Makes Qt repaint on enter and leave, which subclasses that paint by underMouse() depend on.
    setAttribute(Qt::WA_Hover);
}

void ShellButton::focusInEvent(QFocusEvent* event)
{
    const Qt::FocusReason reason = event->reason();
    m_keyboardFocus =
        reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason;
    QAbstractButton::focusInEvent(event);
}

void ShellButton::focusOutEvent(QFocusEvent* event)
{
    m_keyboardFocus = false;
    QAbstractButton::focusOutEvent(event);
}

} // namespace vorlen
