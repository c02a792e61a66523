#include "tools/screenshots/screen_shooter.h"
#include "vorlen_client/services/tray/recording_tray.h"

#include <QDir>
#include <QFontMetrics>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <algorithm>
#include <cstdio>

namespace vorlen {

namespace {

constexpr int kPanelHeight = 32;
constexpr int kIconSize = 22;
constexpr int kMargin = 16;

} // namespace

// The tray as a desktop shows it: a panel with the icon and its tooltip, and the open menu below.
// The desktop's own panel draws the menu in its own style; this is Qt's rendering of the same
// entries.
bool ScreenShooter::saveTray(RecordingTray& tray, const QString& screen)
{
    settle(300);
    QMenu& menu = *tray.menu();
    // Its rounded corners show what is behind them, as on a desktop.
    menu.setAttribute(Qt::WA_TranslucentBackground);
    menu.ensurePolished();
    menu.adjustSize();
    const QPixmap items = menu.grab();
    const QString tip = tray.icon()->toolTip();
    const QFontMetrics metrics(menu.font());
    const int tipWidth = metrics.horizontalAdvance(tip) + 2 * 8;
    const int width = std::max({items.width() + 2 * kMargin, tipWidth + kIconSize + 3 * kMargin, 360});
    QPixmap picture(width, kPanelHeight + 2 * kMargin + items.height() + metrics.height() + 12);
    picture.fill(menu.palette().color(QPalette::Window).darker(115));
    {
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillRect(QRect(0, 0, width, kPanelHeight), QColor(0x24, 0x26, 0x2b));
        const int iconLeft = width - kMargin - kIconSize;
        painter.drawPixmap(iconLeft, (kPanelHeight - kIconSize) / 2,
                           tray.icon()->icon().pixmap(kIconSize, kIconSize));
        // The tooltip, as hovering the icon shows it.
        const QRect tipBox(iconLeft + kIconSize - tipWidth, kPanelHeight + 6, tipWidth, metrics.height() + 6);
        painter.setPen(QColor(0x55, 0x58, 0x60));
        painter.setBrush(QColor(0x30, 0x32, 0x38));
        painter.drawRoundedRect(tipBox, 4, 4);
        painter.setPen(Qt::white);
        painter.setFont(menu.font());
        painter.drawText(tipBox, Qt::AlignCenter, tip);
        painter.drawPixmap(width - kMargin - items.width(), tipBox.bottom() + kMargin, items);
    }
    const QString path = QDir(m_options.outputDir).filePath(screen + m_suffix + QStringLiteral(".png"));
    if (!picture.save(path)) {
        std::fprintf(stderr, "screenshots: could not write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

} // namespace vorlen
