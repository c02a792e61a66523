#include "tools/screenshots/screen_shooter.h"
#include "vorlen_client/screens/review/review_screen.h"
#include "vorlen_client/widgets/icon_button.h"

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
    settle(300);
    // A menu is a window of its own: drawn into the screen's picture where it opened.
    QPixmap picture = window.grab();
    {
        QPainter painter(&picture);
        painter.drawPixmap(window.mapFromGlobal(menu->geometry().topLeft()), menu->grab());
    }
    menu->close();
    const QString path = QDir(m_options.outputDir).filePath(screen + m_suffix + QStringLiteral(".png"));
    if (!picture.save(path)) {
        std::fprintf(stderr, "screenshots: could not write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

} // namespace vorlen
