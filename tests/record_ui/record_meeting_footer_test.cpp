/*
 * Checks the footer that follows a meeting from start through recording to processing. The mode
 * decides which set of controls is visible: a compact island when idle, a full-width bar
 * otherwise. Status, elapsed time and levels are pushed in through setters, and clicks come back
 * out as start, pause and stop signals, which the tests count with spies. Children are looked up
 * by object name, so renaming one in the footer breaks these tests. The round button used in the
 * bar is also tested alone for colours, hit area and blocked clicks.
 */
#include "record_ui_test_support.h"
#include "vorlen_client/screens/record/views/elided_text_label.h"
#include "vorlen_client/screens/record/views/footer_circle_button.h"
#include "vorlen_client/screens/record/views/footer_level_bar.h"
#include "vorlen_client/screens/record/views/record_meeting_footer.h"
#include "vorlen_client/shell/app_footer_bar.h"
#include "vorlen_client/shell/desktop_island_footer.h"
#include "vorlen_client/shell/record_circle_button.h"
#include "vorlen_client/shell/start_meeting_footer_content.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace vorlen {
namespace {

class RecordMeetingFooterTest : public ::testing::Test
{
protected:
    RecordMeetingFooterTest()
    {
        test::useAppFonts();
        footer.resize(720, 160);
        footer.show();
    }

    // Searches all descendants, not just direct children. The result is null when the name is
    // absent or belongs to a widget of another type, so a wrong T looks the same as a missing
    // widget.
    template <typename T> T* child(const char* name) const
    {
        return footer.findChild<T*>(QString::fromLatin1(name));
    }
    // True when the widget and its ancestors below the footer are not hidden. A missing widget
    // counts as not shown, which means a misspelt name passes a check for false and is caught only
    // by a mode that expects true.
    bool shown(const char* name) const
    {
        QWidget* widget = child<QWidget>(name);
        return widget && widget->isVisibleTo(&footer);
    }

    RecordMeetingFooter footer;
};

// What one mode must show. Island and bar exclude each other, so one flag covers both; pause also
// stands for the level bar, and busy for the processing button together with its title.
struct ModeCase
{
    RecordFooterMode mode;
    bool island;
    bool pause;
    bool stop;
    bool busy;
};

// Joins the footer fixture with a parameter, so each mode gets a footer of its own and leaves
// nothing behind for the next.
class RecordFooterModeTest : public RecordMeetingFooterTest, public ::testing::WithParamInterface<ModeCase>
{};

TEST_P(RecordFooterModeTest, ShowsTheControlsOfItsMode)
{
    const ModeCase& c = GetParam();
    // Starting from processing makes idle and recording real changes of mode, so controls left
    // over from the earlier mode would be noticed. The processing case sets the same mode twice,
    // which must be harmless.
    footer.setMode(RecordFooterMode::processing);
    footer.setMode(c.mode);
    EXPECT_EQ(footer.useCompactIsland(), c.island);
    EXPECT_EQ(shown("recordIslandFooter"), c.island);
    EXPECT_EQ(shown("startMeetingButton"), c.island);
    EXPECT_EQ(shown("recordFooterBar"), !c.island);
    EXPECT_EQ(shown("pauseRecordingButton"), c.pause);
    EXPECT_EQ(shown("stopMeetingButton"), c.stop);
    EXPECT_EQ(shown("recordLevelBar"), c.pause);
    EXPECT_EQ(shown("processingButton"), c.busy);
    EXPECT_EQ(shown("processingTitle"), c.busy);
}

INSTANTIATE_TEST_SUITE_P(Modes, RecordFooterModeTest,
                         ::testing::Values(ModeCase{RecordFooterMode::idle, true, false, false, false},
                                           ModeCase{RecordFooterMode::recording, false, true, true, false},
                                           ModeCase{RecordFooterMode::processing, false, false, false,
                                                    true}));

TEST_F(RecordMeetingFooterTest, IdleStartsOnlyWhenStartingIsPossible)
{
    QSignalSpy started(&footer, &RecordMeetingFooter::startRequested);
    footer.setStatus(QStringLiteral("Ready when you are"));
    auto* button = child<RecordCircleButton>("startMeetingButton");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->accessibleName(), QStringLiteral("Start meeting"));
    EXPECT_EQ(child<QLabel>("startMeetingSubtitle")->text(), QStringLiteral("Ready when you are"));
    // Expects the chevron not to exist at all, which is stricter than being hidden.
    EXPECT_EQ(child<QWidget>("startMeetingChevron"), nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(started.count(), 1);

    footer.setCanStart(false);
    footer.setStatus(QStringLiteral("Checking microphone…"));
    EXPECT_FALSE(button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
    // The content around the button starts a meeting too, so it has to obey setCanStart() as well.
    // Neither click may raise the count above 1.
    QTest::mouseClick(footer.startContent(), Qt::LeftButton);
    EXPECT_EQ(started.count(), 1);
    EXPECT_EQ(child<QLabel>("startMeetingSubtitle")->text(), QStringLiteral("Checking microphone…"));

    footer.setCanStart(true);
    // Same target as the refused click above; with starting allowed again it brings the count to
    // 2.
    QTest::mouseClick(footer.startContent(), Qt::LeftButton);
    EXPECT_EQ(started.count(), 2);
}

TEST_F(RecordMeetingFooterTest, TheIslandStandsCentredSixteenAboveTheBottom)
{
    footer.setStatus(QStringLiteral("Ready when you are"));
    auto* island = child<DesktopIslandFooter>("recordIslandFooter");
    // Layouts settle through posted events, so this retries while the event loop runs instead of
    // reading the size once.
    QTRY_VERIFY(island->width() > 0);
    // QRect::bottom() is y + height - 1, hence the extra 1. In a footer 160 high, a gap of 16 puts
    // bottom() at 143, and 160 - 143 - 1 = 16.
    EXPECT_EQ(footer.height() - island->geometry().bottom() - 1, RecordMeetingFooter::islandBottomOffset);
    // One pixel of slack covers the rounding of halves when widths are odd or even.
    EXPECT_NEAR(island->geometry().center().x(), footer.width() / 2, 1);
    // The footer is 720 wide, so the island must stay under 656: it fits its content instead of
    // stretching like the bar.
    EXPECT_LT(island->width(), footer.width() - 64);
    EXPECT_GE(island->height(), DesktopIslandFooter::defaultMinimumHeight);

    footer.setMode(RecordFooterMode::recording);
    QTRY_COMPARE(child<AppFooterBar>("recordFooterBar")->width(), footer.width());
}

TEST_F(RecordMeetingFooterTest, RecordingButtonsAreNamedAndAct)
{
    footer.setMode(RecordFooterMode::recording);
    // 65,000 ms is 65 s, one minute and five seconds, shown as "01:05".
    footer.setElapsedMs(65'000);
    footer.setStatus(QStringLiteral("Recording"));
    QSignalSpy paused(&footer, &RecordMeetingFooter::pauseToggled);
    QSignalSpy stopped(&footer, &RecordMeetingFooter::stopRequested);

    EXPECT_EQ(child<QLabel>("recordElapsed")->text(), QStringLiteral("01:05"));
    EXPECT_EQ(child<ElidedTextLabel>("recordingStatus")->text(), QStringLiteral("Recording"));
    FooterCircleButton* pause = footer.pauseButton();
    FooterCircleButton* stop = footer.stopButton();
    EXPECT_EQ(pause->accessibleName(), QStringLiteral("Pause"));
    EXPECT_EQ(pause->toolTip(), QStringLiteral("Pause"));
    EXPECT_EQ(pause->glyph(), QStringLiteral("pause"));
    EXPECT_EQ(stop->accessibleName(), QStringLiteral("Stop meeting"));
    EXPECT_EQ(stop->glyph(), QStringLiteral("stop"));
    EXPECT_EQ(stop->diameter(), 48);

    QTest::mouseClick(pause, Qt::LeftButton);
    EXPECT_EQ(paused.count(), 1);
    // The new state is handed in through the setter here, as an owner would do after pauseToggled.
    // The count is still 1 afterwards, so setPaused() changes name and glyph without emitting.
    footer.setPaused(true);
    EXPECT_EQ(pause->accessibleName(), QStringLiteral("Resume"));
    EXPECT_EQ(pause->glyph(), QStringLiteral("play_arrow"));
    QTest::mouseClick(stop, Qt::LeftButton);
    EXPECT_EQ(stopped.count(), 1);
    EXPECT_EQ(paused.count(), 1);

    {
        test::ScopedLanguage swedish(&footer, QLocale::Swedish);
        EXPECT_EQ(pause->accessibleName(), QStringLiteral("Återuppta"));
        EXPECT_EQ(stop->accessibleName(), QStringLiteral("Avsluta mötet"));
        // A state change under Swedish must pick its text in the current language, for the tooltip
        // as well as the name.
        footer.setPaused(false);
        EXPECT_EQ(pause->accessibleName(), QStringLiteral("Pausa"));
        EXPECT_EQ(pause->toolTip(), QStringLiteral("Pausa"));
    }
    // Leaving the scope restores English, and the name follows the latest state, which is no
    // longer paused.
    EXPECT_EQ(pause->accessibleName(), QStringLiteral("Pause"));
}

TEST_F(RecordMeetingFooterTest, TheMeetingAudioBarShowsOnlyWhileSet)
{
    footer.setMode(RecordFooterMode::recording);
    footer.setLevel(0.4);
    EXPECT_DOUBLE_EQ(child<FooterLevelBar>("recordLevelBar")->level(), 0.4);
    EXPECT_FALSE(shown("meetingAudioLevelRow"));

    // Out of range on purpose: 1.7 must be clamped to a full bar of 1.0.
    footer.setMeetingAudioLevel(1.7);
    EXPECT_TRUE(shown("meetingAudioLevelRow"));
    EXPECT_DOUBLE_EQ(child<FooterLevelBar>("meetingAudioLevelBar")->level(), 1.0);
    EXPECT_EQ(child<QLabel>("meetingAudioLevelLabel")->text(), QStringLiteral("Meeting audio"));
    {
        test::ScopedLanguage swedish(&footer, QLocale::Swedish);
        EXPECT_EQ(child<QLabel>("meetingAudioLevelLabel")->text(), QStringLiteral("Mötesljud"));
    }

    footer.setMeetingAudioLevel(std::nullopt);
    EXPECT_FALSE(shown("meetingAudioLevelRow"));
}

TEST_F(RecordMeetingFooterTest, ProcessingIsBusyWithoutAction)
{
    QSignalSpy started(&footer, &RecordMeetingFooter::startRequested);
    QSignalSpy paused(&footer, &RecordMeetingFooter::pauseToggled);
    QSignalSpy stopped(&footer, &RecordMeetingFooter::stopRequested);
    footer.setMode(RecordFooterMode::processing);
    // Far too long for the space and without a break in its tail, so it has to be cut.
    const QString stage = QStringLiteral("Uploading audio… ") + QString(400, u'x');
    footer.setStatus(stage);

    FooterCircleButton* busy = footer.processingButton();
    EXPECT_TRUE(busy->isBusy());
    EXPECT_FALSE(busy->isEnabled());
    EXPECT_EQ(child<QLabel>("processingTitle")->text(), QStringLiteral("Processing meeting"));
    auto* status = child<ElidedTextLabel>("processingStatus");
    EXPECT_EQ(status->text(), stage);
    // The line split depends on the width, so the label needs one before its lines are read.
    QTRY_VERIFY(status->width() > 0);
    const QStringList lines = status->shownLines();
    // The text is cut to three lines with an ellipsis closing the last, while text() above still
    // returns the full string.
    EXPECT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines.last().endsWith(QChar(0x2026)));

    QTest::mouseClick(busy, Qt::LeftButton);
    // The sum is 0 only if none of the three signals fired, since counts can't be negative.
    EXPECT_EQ(started.count() + paused.count() + stopped.count(), 0);
}

TEST(FooterCircleButtonTest, TakesThemeColoursUnlessGivenAndClicksOnlyWhenEnabled)
{
    FooterCircleButton button(48);
    button.setGlyph(QStringLiteral("stop"));
    button.setLabel(QStringLiteral("Stop meeting"));
    EXPECT_EQ(button.toolTip(), button.accessibleName());
    EXPECT_EQ(button.size(), QSize(48, 48));
    // Read before any colour is set, so it holds the theme's own fill for the comparison below.
    const QColor accent = button.fillColor();
    button.setColors(QColor(Qt::blue), std::nullopt);
    EXPECT_EQ(button.fillColor(), QColor(Qt::blue));
    button.setColors(std::nullopt, QColor(Qt::red));
    // Each call replaces both colours: an empty fill returns to the theme instead of keeping the
    // earlier blue.
    EXPECT_EQ(button.fillColor(), accent);
    EXPECT_EQ(button.foregroundColor(), QColor(Qt::red));

    button.show();
    QSignalSpy clicks(&button, &QAbstractButton::clicked);
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(clicks.count(), 1);
    // Outside the circle, in the square's corner.
    QTest::mouseClick(&button, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
    // From (2, 2) to the centre (24, 24) is about 31 px, beyond the radius of 24, so the click
    // doesn't count.
    EXPECT_EQ(clicks.count(), 1);
    button.setEnabled(false);
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(clicks.count(), 1);
    button.setEnabled(true);
    // Enabled again first, so that busy alone has to block the click.
    button.setBusy(true);
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(clicks.count(), 1);
}

} // namespace
} // namespace vorlen
