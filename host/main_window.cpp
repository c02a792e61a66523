/*
 * Builds the main window around a settings store. The constructor restores the stored geometry or
 * works out a centred one, then registers the window with the theme bridge and applies the dark
 * look. Closing writes the geometry back under the key that the next start reads.
 */
#include "host/main_window.h"

#include "host/window_theme_bridge.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QSettings>

namespace vorlen {

namespace {

constexpr QSize preferredSize(1280, 800);
constexpr QSize minimumWindowSize(640, 480);

} // namespace

MainWindow::MainWindow(QWidget* parent) : MainWindow(nullptr, parent) {}

// m_ownSettings is declared before m_settings, so it is already filled when m_settings takes its
// pointer. With a given store it stays null.
MainWindow::MainWindow(QSettings* settings, QWidget* parent)
    : QMainWindow(parent), m_ownSettings(settings ? nullptr : std::make_unique<QSettings>()),
      m_settings(settings ? settings : m_ownSettings.get())
{
    setWindowTitle(QStringLiteral("Vorlen"));
    setMinimumSize(minimumWindowSize);
    restorePlacement();
    WindowThemeBridge::setWindow(this);
    WindowThemeBridge::apply(QStringLiteral("dark"), *this);
}

MainWindow::~MainWindow() = default;

void MainWindow::restorePlacement()
{
    const QByteArray saved = m_settings->value(QLatin1String(geometryKey)).toByteArray();
    if (!saved.isEmpty() && restoreGeometry(saved))
        return;
    // First run, or a stored value that no longer fits any screen: centred on the primary
    // screen, as large as preferred but never beyond the screen.
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) {
        resize(preferredSize);
        return;
    }
    const QRect available = screen->availableGeometry();
    // An available area of 1366x768 gives 1229x691, while 1920x1080 leaves the preferred 1280x800
    // as it is.
    const QSize size = preferredSize.boundedTo(available.size() * 0.9).expandedTo(minimumWindowSize);
    QRect frame(QPoint(), size);
    frame.moveCenter(available.center());
    setGeometry(frame);
}

void MainWindow::showStartFailure(const QString& reason)
{
    auto* label = new QLabel(this);
    label->setObjectName(QStringLiteral("startFailureMessage"));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setMargin(32);
    // Keeps markup characters in the reason from being read as formatting.
    label->setTextFormat(Qt::PlainText);
    label->setText(tr("Vorlen could not start.") + QStringLiteral("\n\n") + reason);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(0xF3, 0xF4, 0xF6));
    label->setPalette(palette);
    // The window takes ownership of the label and deletes the central widget it had before.
    setCentralWidget(label);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    m_settings->setValue(QLatin1String(geometryKey), saveGeometry());
    // Writes the store out now instead of leaving it to the event loop or the store's destructor.
    m_settings->sync();
    QMainWindow::closeEvent(event);
}

} // namespace vorlen
