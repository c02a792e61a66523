/*
 * Joins an icon, a frameless line edit and a shortcut label into one field that behaves as a
 * single click target. A left release over the text reaches tapped() through the event filter, and
 * one on the icon, label or margins reaches it through mouseReleaseEvent. Return in the line edit
 * runs the submit action. Both actions are looked up when the event happens, so they may be set or
 * replaced after construction, and an empty one is skipped.
 */
#include "vorlen_client/shell/desktop_search_field.h"

#include "vorlen_client/shell/shell_paint.h"
#include "vorlen_client/theme/current_colors.h"
#include "vorlen_client/widgets/form_column.h"
#include "vorlen_client/widgets/material_icon.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>

namespace vorlen {

// The hint doubles as the accessible name, because the placeholder disappears once text is
// entered.
void DesktopSearchField::setHint(const QString& hint)
{
    m_edit->setPlaceholderText(hint);
    m_edit->setAccessibleName(hint);
}

DesktopSearchField::DesktopSearchField(const QString& hint, QWidget* parent)
    : QWidget(parent), m_edit(new QLineEdit), m_shortcutLabel(new QLabel(QStringLiteral("⌘K")))
{
    setObjectName(QStringLiteral("desktopSearchField"));
    setFixedHeight(40);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    auto* icon = makeMaterialIconLabel(QStringLiteral("search"), 18);
    setThemeRole(icon, "muted");

    m_edit->setObjectName(QStringLiteral("searchField"));
    setHint(hint);
    m_edit->setFrame(false);
    m_edit->setFont(shellFont(13, QFont::Normal));
    // The field's own surface is painted here; the line edit only holds the text.
    m_edit->setStyleSheet(
        QStringLiteral("QLineEdit, QLineEdit:focus { background: transparent; border: none; "
                       "padding: 0px; }"));
    // The line edit handles its own mouse events, so the field has to watch them to notice a click
    // on the text.
    m_edit->installEventFilter(this);
    connect(m_edit, &QLineEdit::returnPressed, this, [this] {
        if (m_onSubmit)
            m_onSubmit();
    });

    // A label only: no key is bound to it.
    m_shortcutLabel->setObjectName(QStringLiteral("searchShortcutLabel"));
    m_shortcutLabel->setFont(shellFont(11, QFont::Medium));
    setThemeRole(m_shortcutLabel, "muted");

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 0, 12, 0);
    row->setSpacing(8);
    row->addWidget(icon);
    row->addWidget(m_edit, 1);
    row->addWidget(m_shortcutLabel);
}

QString DesktopSearchField::text() const
{
    return m_edit->text();
}

void DesktopSearchField::setReadOnly(bool readOnly)
{
    m_edit->setReadOnly(readOnly);
    const Qt::CursorShape shape = readOnly ? Qt::PointingHandCursor : Qt::IBeamCursor;
    m_edit->setCursor(shape);
    // While editable, the area around the text shows an arrow, since only the line edit takes a
    // text cursor; read-only, both show the hand of a button.
    setCursor(readOnly ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

bool DesktopSearchField::isReadOnly() const
{
    return m_edit->isReadOnly();
}

// Reports the tap without consuming the release: the base result is passed on, so the line edit
// still finishes its own cursor and selection handling.
bool DesktopSearchField::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_edit && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
        tapped();
    return QWidget::eventFilter(watched, event);
}

void DesktopSearchField::mouseReleaseEvent(QMouseEvent* event)
{
    // Qt delivers the release to the widget that took the press even after the pointer has left
    // it, so a press dragged off the field is dropped here.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        // A click beside the text should still start typing, but a read-only field has nothing to
        // type into and leaves the focus where it is.
        if (!m_edit->isReadOnly())
            m_edit->setFocus(Qt::MouseFocusReason);
        tapped();
    }
    QWidget::mouseReleaseEvent(event);
}

void DesktopSearchField::tapped()
{
    if (m_onTap)
        m_onTap();
}

void DesktopSearchField::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(currentVorlenColors().surface());
    painter.drawRoundedRect(QRectF(rect()), 12, 12);
}

} // namespace vorlen
