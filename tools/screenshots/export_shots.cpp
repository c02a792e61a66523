/*
 * Opens the review screen's export menu, with the submenu for translations beside it if there is
 * one, and saves a single picture of it all. Grabbing the window leaves popups out, so each menu
 * is grabbed separately and painted over the window's picture at its place.
 */
#include "tools/screenshots/screen_shooter.h"
#include "vorlen_client/screens/review/review_screen.h"
#include "vorlen_client/widgets/icon_button.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <cstdio>

namespace vorlen {

bool ScreenShooter::shootExportMenu(QWidget& window, ReviewScreen& review, const QString& screen)
{
    QMenu* menu = review.openExportMenu();
    if (!menu || !settleUntil([menu] { return menu->isVisible(); })) {
        std::fprintf(stderr, "screenshots: the export menu did not open\n");
        return false;
    }
    // The translated transcript's submenu open beside it, on the window's side.
    QMenu* translated = menu->findChild<QMenu*>(QStringLiteral("exportTranslatedMenu"));
    if (translated) {
        QAction* opener = translated->menuAction();
        // Highlights the row, as if the pointer had opened the submenu from it.
        menu->setActiveAction(opener);
        const QRect row = menu->actionGeometry(opener);
        // The submenu's right edge meets the menu's left edge: with the menu at x 900 and a
        // submenu 220 wide, it opens at x 680, level with its row.
        translated->popup(QPoint(menu->geometry().left() - translated->sizeHint().width(),
                                 menu->mapToGlobal(row.topLeft()).y()));
        settleUntil([translated] { return translated->isVisible(); });
    }
    settle(300);
    // A menu is a window of its own: drawn into the screen's picture where it opened.
    QPixmap picture = window.grab();
    {
        QPainter painter(&picture);
        // The submenu comes last and so lies on top; it may be null, hence the check.
        for (QMenu* shown : {menu, translated})
            if (shown && shown->isVisible())
                painter.drawPixmap(window.mapFromGlobal(shown->geometry().topLeft()), shown->grab());
    }
    if (translated)
        translated->close();
    menu->close();
    const QString path = QDir(m_options.outputDir).filePath(screen + m_suffix + QStringLiteral(".png"));
    if (!picture.save(path)) {
        std::fprintf(stderr, "screenshots: could not write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

} // namespace vorlen
