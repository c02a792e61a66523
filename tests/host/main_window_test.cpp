/*
 * Builds main windows on an ini file in a temporary folder and checks their colours, placement and
 * start-failure message. A store and a window together stand for one run of the program; where a
 * test needs two runs, the first pair is destroyed before the second reads the same file. The
 * store is declared ahead of its window, which holds a raw pointer into it, so that it is
 * destroyed later.
 */
#include "host/main_window.h"
#include "host/window_theme_bridge.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace vorlen {
namespace {

class MainWindowTest : public ::testing::Test
{
protected:
    ~MainWindowTest() override { WindowThemeBridge::setWindow(nullptr); }

    // A fresh store on the same file, as the next run of the program would open it.
    std::unique_ptr<QSettings> settings() const
    {
        return std::make_unique<QSettings>(m_dir.filePath(QStringLiteral("host.ini")), QSettings::IniFormat);
    }

private:
    QTemporaryDir m_dir;
};

TEST_F(MainWindowTest, StartsDarkAsTheWindowTheAppearanceServiceStyles)
{
    auto store = settings();
    MainWindow window(store.get());
    EXPECT_EQ(WindowThemeBridge::window(), &window);
    // QColor compares 16 bits per channel exactly, so the nearest 8-bit colour (22, 24, 29) would
    // not count as equal.
    EXPECT_EQ(window.palette().color(QPalette::Window), QColor::fromRgbF(0.086f, 0.094f, 0.114f));
}

TEST_F(MainWindowTest, ComesBackWithTheSizeAndPlaceItWasClosedWith)
{
    const QRect placed(30, 40, 700, 500);
    {
        auto store = settings();
        MainWindow window(store.get());
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.setGeometry(placed);
        QCoreApplication::processEvents();
        // Makes sure the placement took effect before the rest of the test relies on it.
        ASSERT_EQ(window.geometry(), placed);
        EXPECT_TRUE(window.close());
    }
    auto store = settings();
    MainWindow window(store.get());
    // This window is never shown, so its constructor alone has to restore the placement.
    EXPECT_EQ(window.geometry(), placed);
}

TEST_F(MainWindowTest, FirstRunFitsThePrimaryScreenCentred)
{
    auto store = settings();
    MainWindow window(store.get());
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_TRUE(available.contains(window.geometry()))
        << window.geometry().x() << "," << window.geometry().y();
    // Centres are rounded to whole pixels, so one pixel of difference on each axis, 2 in all, is
    // accepted.
    EXPECT_LE((window.geometry().center() - available.center()).manhattanLength(), 2);
    EXPECT_GE(window.width(), window.minimumWidth());
    EXPECT_GE(window.height(), window.minimumHeight());
}

TEST_F(MainWindowTest, AnUnreadableStoredPlacementFallsBackToTheFirstRunPlacement)
{
    QRect firstRun;
    {
        auto store = settings();
        MainWindow window(store.get());
        firstRun = window.geometry();
    }
    // The temporary store is destroyed at the end of this statement, which writes the value to the
    // file before the next store opens it.
    settings()->setValue(QLatin1String(MainWindow::geometryKey), QByteArray("not a geometry"));
    auto store = settings();
    MainWindow window(store.get());
    EXPECT_EQ(window.geometry(), firstRun);
}

TEST_F(MainWindowTest, AStartFailureIsShownInTheWindow)
{
    auto store = settings();
    MainWindow window(store.get());
    window.showStartFailure(QStringLiteral("The app library libvorlen_app.so was not found in /opt/vorlen."));
    auto* message = window.findChild<QLabel*>(QStringLiteral("startFailureMessage"));
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(window.centralWidget(), message);
    EXPECT_TRUE(message->text().contains(QStringLiteral("Vorlen could not start.")));
    EXPECT_TRUE(message->text().contains(QStringLiteral("libvorlen_app.so was not found in /opt/vorlen")));
}

} // namespace
} // namespace vorlen
