/*
 * Drives the recording screen's title bar and error banner with key events and setters, then
 * checks what a user would see. The title bar has a close button that can be hidden; the banner is
 * visible while it holds a message. Both stand in shown windows, because isVisible() is false
 * under a hidden one whatever the widget's own state.
 */
#include "record_ui_test_support.h"
#include "vorlen_client/screens/record/views/record_error_banner.h"
#include "vorlen_client/screens/record/views/record_title_bar.h"
#include "vorlen_client/widgets/icon_button.h"

#include <QApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace vorlen {
namespace {

TEST(RecordTitleBarTest, TheCloseButtonIsNamedCanHideAndCloses)
{
    test::useAppFonts();
    RecordTitleBar bar;
    bar.show();
    QSignalSpy closed(&bar, &RecordTitleBar::closeRequested);
    IconButton* close = bar.closeButton();
    EXPECT_EQ(bar.titleLabel()->text(), QStringLiteral("Meeting"));
    EXPECT_EQ(close->accessibleName(), QStringLiteral("Close"));
    EXPECT_EQ(close->toolTip(), close->accessibleName());
    EXPECT_LT(close->x(), bar.titleLabel()->x());

    close->setFocus(Qt::TabFocusReason);
    QTest::keyClick(close, Qt::Key_Space);
    EXPECT_EQ(closed.count(), 1);

    bar.setCloseVisible(false);
    EXPECT_FALSE(bar.isCloseVisible());
    EXPECT_FALSE(close->isVisible());
    bar.setCloseVisible(true);
    EXPECT_TRUE(bar.isCloseVisible());

    // Lives to the end of the test, so both checks below read widgets that were built in English
    // and relabelled in place.
    test::ScopedLanguage swedish(&bar, QLocale::Swedish);
    EXPECT_EQ(bar.titleLabel()->text(), QStringLiteral("Möte"));
    EXPECT_EQ(close->accessibleName(), QStringLiteral("Stäng"));
}

TEST(RecordErrorBannerTest, ShowsASelectableMessageOnlyWhileThereIsOne)
{
    QWidget page;
    auto* banner = new RecordErrorBanner(&page);
    page.show();
    // A child made before its parent is shown normally appears with it, so the banner must have
    // hidden itself.
    EXPECT_FALSE(banner->isVisible());
    banner->setMessage(QStringLiteral("Failed to start meeting: <b>offline</b>"));
    EXPECT_TRUE(banner->isVisible());
    QLabel* message = banner->messageLabel();
    EXPECT_EQ(message->text(), QStringLiteral("Failed to start meeting: <b>offline</b>"));
    // Keeps the tags as literal characters; QLabel's default AutoText could render them as bold.
    EXPECT_EQ(message->textFormat(), Qt::PlainText);
    EXPECT_TRUE(message->textInteractionFlags() & Qt::TextSelectableByMouse);
    banner->setMessage(std::nullopt);
    EXPECT_FALSE(banner->isVisible());
}

} // namespace
} // namespace vorlen
