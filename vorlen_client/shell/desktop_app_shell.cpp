/*
 * Lays out a sidebar and a page body in a row and floats two things over them: a footer near the
 * bottom and a drawer that slides in from the right above a scrim. m_drawerOpen changes as soon as
 * a slide starts, and decides the stacking, where Tab may go and whether the end of the slide
 * hides the drawer. The floating widgets are in no layout of the shell, so placeFooter() and
 * placeDrawer() compute their geometry again after a resize.
 */
#include "vorlen_client/shell/desktop_app_shell.h"

#include "vorlen_client/shell/desktop_island_footer.h"
#include "vorlen_client/shell/desktop_scrim.h"
#include "vorlen_client/shell/desktop_sidebar.h"
#include "vorlen_client/theme/current_colors.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPropertyAnimation>

namespace vorlen {

DesktopAppShell::DesktopAppShell(QWidget* sidebarColumn, QWidget* body, QWidget* parent)
    : QWidget(parent), m_sidebar(new DesktopSidebar(sidebarColumn)), m_body(body),
      m_scrim(new DesktopScrim(this))
{
    setObjectName(QStringLiteral("desktopAppShell"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(m_sidebar);
    // The body takes the width the sidebar leaves; without one, a stretch holds that space.
    if (body)
        row->addWidget(body, 1);
    else
        row->addStretch(1);

    m_scrim->setObjectName(QStringLiteral("endDrawerScrim"));
    m_scrim->hide();
    QObject::connect(static_cast<DesktopScrim*>(m_scrim), &DesktopScrim::pressed, this,
                     [this] { closeEndDrawer(); });
}

namespace {

// The widgets of `part` that Tab stops at now, in the window's focus chain order.
void appendTabStops(QWidget* part, QList<QWidget*>& stops)
{
    QWidget* widget = part;
    // Walks the whole chain once round, testing `part` itself first, because descendants need not
    // follow each other in it.
    do {
        if ((widget == part || part->isAncestorOf(widget)) && (widget->focusPolicy() & Qt::TabFocus) &&
            widget->isVisible() && widget->isEnabled())
            stops.append(widget);
        widget = widget->nextInFocusChain();
    } while (widget && widget != part);
}

} // namespace

// While the drawer is open only its own stops count, so Tab circles inside it and does not reach
// the widgets under the scrim. Otherwise the order is sidebar, body, footer, whatever order the
// widgets were created in.
bool DesktopAppShell::focusNextPrevChild(bool next)
{
    QList<QWidget*> stops;
    if (m_drawerOpen && m_drawer) {
        appendTabStops(m_drawer, stops);
    } else {
        for (QWidget* part : {static_cast<QWidget*>(m_sidebar), m_body, m_floating.data()})
            if (part)
                appendTabStops(part, stops);
    }
    const qsizetype at = stops.indexOf(QApplication::focusWidget());
    // With the focus outside the collected stops there is no position to move from, so Qt's own
    // order applies.
    if (stops.isEmpty() || at < 0)
        return QWidget::focusNextPrevChild(next);
    const qsizetype count = stops.size();
    // Adding `count` keeps the index from going negative: with 3 stops, Backtab from 0 gives (-1 %
    // 3 + 3) % 3 = 2, the last one.
    stops.at(((next ? at + 1 : at - 1) % count + count) % count)
        ->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void DesktopAppShell::setFooter(QWidget* footer, DesktopFooterWidth width)
{
    if (m_footer)
        m_footer->removeEventFilter(this);
    // A stretched footer sits in a wrapper, so the wrapper is deleted; a compact one is itself the
    // floating widget and is deleted directly.
    if (m_floating && m_floating != m_footer)
        m_floating->deleteLater();
    else if (m_footer)
        m_footer->deleteLater();
    m_footer = footer;
    m_floating = nullptr;
    m_footerWidth = width;
    if (!footer)
        return;
    if (width == DesktopFooterWidth::stretch)
        m_floating = new DesktopIslandFooter(footer, /*takeChildWidth=*/false);
    else
        m_floating = footer;
    m_floating->setParent(this);
    // A footer that changes its size is placed again.
    footer->installEventFilter(this);
    m_floating->show();
    m_floating->raise();
    // The footer was just raised above everything, so an open drawer and its scrim go back on top,
    // scrim first.
    if (m_drawerOpen) {
        m_scrim->raise();
        m_drawer->raise();
    }
    placeFooter();
}

void DesktopAppShell::setEndDrawer(QWidget* drawer)
{
    if (m_drawer && m_drawer != drawer)
        m_drawer->deleteLater();
    m_drawer = drawer;
    // A new drawer starts closed, even when it replaces an open one.
    m_drawerOpen = false;
    m_scrim->hide();
    if (!drawer)
        return;
    drawer->setParent(this);
    drawer->hide();
}

void DesktopAppShell::openEndDrawer()
{
    if (!m_drawer || m_drawerOpen)
        return;
    m_drawerOpen = true;
    m_scrim->setGeometry(rect());
    m_scrim->show();
    m_scrim->raise();
    const int w = drawerWidth();
    // Starts just outside the right edge: in a shell 1000 wide, a drawer of 300 slides from x =
    // 1000 to 700.
    m_drawer->setGeometry(width(), 0, w, height());
    m_drawer->show();
    m_drawer->raise();
    if (!m_slide) {
        m_slide = new QPropertyAnimation(this);
        m_slide->setPropertyName("pos");
        m_slide->setDuration(250);
        m_slide->setEasingCurve(QEasingCurve::OutCubic);
        // One animation serves both directions, so its end hides the drawer and scrim only after a
        // close.
        QObject::connect(m_slide, &QPropertyAnimation::finished, this, [this] {
            if (!m_drawerOpen) {
                m_scrim->hide();
                if (m_drawer)
                    m_drawer->hide();
            }
        });
    }
    m_slide->stop();
    m_slide->setTargetObject(m_drawer);
    m_slide->setStartValue(m_drawer->pos());
    m_slide->setEndValue(QPoint(width() - w, 0));
    m_slide->start();
    focusDrawer();
}

void DesktopAppShell::focusDrawer()
{
    // Keyboard users land in the drawer: on it, or on the first of its children that takes focus.
    m_returnFocus = QApplication::focusWidget();
    if (m_drawer->focusPolicy() & Qt::TabFocus) {
        m_drawer->setFocus(Qt::PopupFocusReason);
        return;
    }
    for (QWidget* next = m_drawer->nextInFocusChain(); next && next != m_drawer;
         next = next->nextInFocusChain()) {
        // Leaving the drawer's own widgets ends the search; if none took focus, it stays where it
        // was.
        if (!m_drawer->isAncestorOf(next))
            break;
        if ((next->focusPolicy() & Qt::TabFocus) && next->isEnabled() && next->isVisibleTo(m_drawer)) {
            next->setFocus(Qt::PopupFocusReason);
            return;
        }
    }
}

void DesktopAppShell::closeEndDrawer()
{
    if (!m_drawer || !m_drawerOpen)
        return;
    m_drawerOpen = false;
    QWidget* focused = QApplication::focusWidget();
    // Focus goes back only if it is still in the drawer; a widget elsewhere that has taken it
    // meanwhile keeps it.
    if (m_returnFocus && focused && (focused == m_drawer || m_drawer->isAncestorOf(focused)))
        m_returnFocus->setFocus(Qt::PopupFocusReason);
    m_slide->stop();
    m_slide->setTargetObject(m_drawer);
    // Starts from the current position, so closing halfway through the opening slide turns back
    // without a jump.
    m_slide->setStartValue(m_drawer->pos());
    m_slide->setEndValue(QPoint(width(), 0));
    m_slide->start();
}

// Needs a drawer to be set. A hint of 400 with a maximum of 350 gives 350, and a shell only 320
// wide cuts that to 320.
int DesktopAppShell::drawerWidth() const
{
    const int wanted =
        qBound(m_drawer->minimumWidth(), m_drawer->sizeHint().width(), m_drawer->maximumWidth());
    return qBound(0, wanted, width());
}

bool DesktopAppShell::eventFilter(QObject* watched, QEvent* event)
{
    // Qt sends this event when the footer's layout needs redoing, for example after its content
    // changed; no layout of the shell would react to it.
    if (watched == m_footer && event->type() == QEvent::LayoutRequest)
        placeFooter();
    return QWidget::eventFilter(watched, event);
}

void DesktopAppShell::keyPressEvent(QKeyEvent* event)
{
    // Escape is used up only while the drawer is open; at other times it takes the normal path.
    if (event->key() == Qt::Key_Escape && m_drawerOpen) {
        closeEndDrawer();
        return;
    }
    QWidget::keyPressEvent(event);
}

void DesktopAppShell::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), currentVorlenColors().background());
}

void DesktopAppShell::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeFooter();
    placeDrawer();
}

void DesktopAppShell::placeFooter()
{
    if (!m_floating)
        return;
    const int available = qMax(0, width() - 2 * footerInset);
    // A size hint bounded by the widget's own limits, as a layout would take it.
    const QSize hint =
        m_floating->sizeHint().expandedTo(m_floating->minimumSize()).boundedTo(m_floating->maximumSize());
    int w = available;
    // Compact footers keep their preferred width until the shell is too narrow, while stretched
    // ones fill what the insets leave.
    if (m_footerWidth == DesktopFooterWidth::compact)
        w = qMin(hint.width(), available);
    // The width must be settled first, as wrapped content can need more height when it is
    // narrower.
    int h = m_floating->hasHeightForWidth() ? m_floating->heightForWidth(w) : hint.height();
    h = qBound(m_floating->minimumHeight(), h, m_floating->maximumHeight());
    // A compact footer 400 wide in a shell of 1000 is centred at x = 300.
    const int x = m_footerWidth == DesktopFooterWidth::compact ? (width() - w) / 2 : footerInset;
    m_floating->setGeometry(x, height() - footerInset - h, w, h);
}

void DesktopAppShell::placeDrawer()
{
    m_scrim->setGeometry(rect());
    if (!m_drawer || !m_drawer->isVisible())
        return;
    const int w = drawerWidth();
    // A running slide would otherwise end at the edge of the old window size.
    if (m_slide && m_slide->state() == QAbstractAnimation::Running)
        m_slide->setEndValue(QPoint(m_drawerOpen ? width() - w : width(), 0));
    m_drawer->setGeometry(m_drawerOpen ? width() - w : width(), 0, w, height());
}

} // namespace vorlen
