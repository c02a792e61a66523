#pragma once

#include "vorlen_client/shell/desktop_footer_width.h"

#include <QPointer>
#include <QWidget>

class QPropertyAnimation;

namespace vorlen {

class DesktopSidebar;

// The page frame of every signed-in desktop screen: the sidebar and the body side by side, an
// optional footer floating over the bottom, and an end drawer that slides in from the right.
class DesktopAppShell : public QWidget
{
public:
    static constexpr int footerInset = 16;

    DesktopAppShell(QWidget* sidebarColumn, QWidget* body, QWidget* parent = nullptr);

    // The footer floats 16 points above the bottom and 16 in from the sides; with stretch it is
    // wrapped in an island panel. None removes it.
    void setFooter(QWidget* footer, DesktopFooterWidth width = DesktopFooterWidth::compact);
    void setEndDrawer(QWidget* drawer);

    void openEndDrawer();
    void closeEndDrawer();
    bool isEndDrawerOpen() const { return m_drawerOpen; }

    DesktopSidebar* sidebar() const { return m_sidebar; }
    QWidget* body() const { return m_body; }
    QWidget* footer() const { return m_footer; }
    // What floats: the footer itself, or the island that holds it.
    QWidget* floatingFooter() const { return m_floating; }
    QWidget* endDrawer() const { return m_drawer; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // Tab follows the page as it reads, whatever order the widgets were made in: the sidebar,
    // the body, then the floating footer (the open drawer keeps Tab to itself).
    bool focusNextPrevChild(bool next) override;

private:
    void placeFooter();
    void placeDrawer();
    int drawerWidth() const;
    void focusDrawer();

    DesktopSidebar* m_sidebar;
    QWidget* m_body;
    QPointer<QWidget> m_footer;
    QPointer<QWidget> m_floating;
    DesktopFooterWidth m_footerWidth = DesktopFooterWidth::compact;
    QPointer<QWidget> m_drawer;
    QWidget* m_scrim;
    QPointer<QWidget> m_returnFocus;
    QPropertyAnimation* m_slide = nullptr;
    bool m_drawerOpen = false;
};

} // namespace vorlen
