// The waveform's fixed shape and the playback bar offscreen, on a controller without media.

#include "run_task.h"
#include "vorlen_client/screens/review/playback/compact_meeting_waveform.h"
#include "vorlen_client/screens/review/playback/meeting_note_dialog.h"
#include "vorlen_client/screens/review/playback/meeting_playback_bar.h"
#include "vorlen_client/screens/review/playback/meeting_waveform_painter.h"
#include "vorlen_client/screens/review/playback/play_button.h"
#include "vorlen_client/screens/review/playback/skip_button.h"
#include "vorlen_client/services/playback/meeting_playback_controller.h"
#include "vorlen_client/shell/footer_action.h"
#include "vorlen_client/utils/elapsed_time.h"
#include "vorlen_models/meeting_cue_kind.h"

#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace vorlen::test {
namespace {

TEST(MeetingWaveformPainterTest, TheBarsAreTheSameEveryTimeAndFillTheWidth)
{
    const auto values = MeetingWaveformPainter::barValues();
    EXPECT_EQ(values, MeetingWaveformPainter::barValues());
    // The first values of the seed-7 generator: the shape must not change between versions.
    EXPECT_NEAR(values[0], 0.0763083, 1e-6);
    EXPECT_NEAR(values[1], 0.2273390, 1e-6);
    EXPECT_NEAR(values[2], 0.7799188, 1e-6);
    for (double value : values) {
        EXPECT_GE(value, 0.0);
        EXPECT_LT(value, 1.0);
    }
    // 115.2 is 72 steps of 1.6, so the bar at index 71 lies at 71 * 1.6 + 0.5 = 114.1, just inside
    // the right edge.
    const auto bars = MeetingWaveformPainter::bars(115.2);
    EXPECT_DOUBLE_EQ(bars[0].x, 0.5);
    EXPECT_DOUBLE_EQ(bars[71].x, 71 * 1.6 + 0.5);
    EXPECT_DOUBLE_EQ(bars[0].width, 1.0);
    for (const auto& bar : bars) {
        // Even a value near 0 keeps a fifth of the 32 units of height, 6.4; the 1e-9 allows for
        // rounding.
        EXPECT_GE(bar.height, 0.2 * 32 - 1e-9);
        EXPECT_LT(bar.height, 32.0);
        // Equal gaps above and below: a bar 20 high must start at 6, as 2 * 6 + 20 = 32.
        EXPECT_NEAR(bar.top * 2 + bar.height, 32.0, 1e-9) << "centred";
    }
    EXPECT_TRUE(MeetingWaveformPainter::isPlayed(0, 0.0)) << "the first bar is always played";
    EXPECT_FALSE(MeetingWaveformPainter::isPlayed(1, 0.0));
    // Half of 72 bars is 36, and the bar on the boundary itself counts as played. The same rule
    // makes bar 0 played at progress 0.
    EXPECT_TRUE(MeetingWaveformPainter::isPlayed(36, 0.5));
    EXPECT_FALSE(MeetingWaveformPainter::isPlayed(37, 0.5));
}

// The id comes from the position, so cues that must differ by id need different positions.
MeetingCue cue(qint64 position, MeetingCueKind kind)
{
    MeetingCue c;
    c.id = QString::number(position);
    c.positionMs = position;
    c.kind = kind;
    return c;
}

// On a timeline of 10000 ms the marks give 0 / 10000 = 0.0, 20000 / 10000 = 2 clamped to 1.0, and
// 2500 / 10000 = 0.25. The result is not sorted, so 1.0 stays ahead of 0.25, and the note at 5000
// appears only when notes are asked for.
TEST(CueProgressTest, KeepsTheKindInListOrderClampedToTheTimeline)
{
    const QList<MeetingCue> cues = {cue(5000, MeetingCueKind::note), cue(0, MeetingCueKind::mark),
                                    cue(20000, MeetingCueKind::mark), cue(2500, MeetingCueKind::mark)};
    EXPECT_EQ(cueProgress(cues, 10000, MeetingCueKind::mark), (QList<double>{0.0, 1.0, 0.25}));
    EXPECT_EQ(cueProgress(cues, 10000, MeetingCueKind::note), (QList<double>{0.5}));
}

struct ElapsedCase
{
    qint64 ms;
    const char* text;
};
class FormatElapsedTest : public ::testing::TestWithParam<ElapsedCase>
{};
TEST_P(FormatElapsedTest, MinutesAndSeconds)
{
    EXPECT_EQ(formatElapsed(GetParam().ms).toStdString(), GetParam().text);
}
// Part seconds are dropped, not rounded: 65400 ms is 65.4 s and gives 01:05, and 999 ms still
// gives 00:00. Minutes never roll over into hours, so 7500000 ms, or 7500 s, reads 125:00.
INSTANTIATE_TEST_SUITE_P(Times, FormatElapsedTest,
                         ::testing::Values(ElapsedCase{0, "00:00"}, ElapsedCase{187000, "03:07"},
                                           ElapsedCase{7500000, "125:00"}, ElapsedCase{65400, "01:05"},
                                           ElapsedCase{999, "00:00"}));

class MeetingPlaybackBarTest : public ::testing::Test
{
protected:
    MeetingPlaybackBarTest() : m_bar(m_controller)
    {
        m_bar.resize(900, MeetingPlaybackBar::barHeight);
        // isVisible() is true only for a child whose window is shown, so the visibility checks in
        // these tests depend on this call.
        m_bar.show();
    }
    // Declared before the bar, which is built on it: members are destroyed in reverse order, so
    // the controller outlives the bar.
    MeetingPlaybackController m_controller;
    MeetingPlaybackBar m_bar;
};

TEST_F(MeetingPlaybackBarTest, ATimelineWithoutMediaMovesByTheWaveformWithTheTransportDisabled)
{
    EXPECT_FALSE(m_bar.waveform()->isVisible()) << "no media and no length";
    // A length with neither of the optional arguments gives a timeline to move along but nothing
    // to play, hence a visible waveform beside disabled buttons.
    runTask(m_controller.load(60000, std::nullopt, std::nullopt));
    ASSERT_TRUE(m_bar.waveform()->isVisible());
    EXPECT_FALSE(m_bar.playButton()->isEnabled());
    EXPECT_FALSE(m_bar.backButton()->isEnabled());
    EXPECT_EQ(m_bar.timeLabel()->text(), QStringLiteral("00:00 / 01:00"));

    QTest::mouseClick(m_bar.waveform(), Qt::LeftButton, {}, QPoint(m_bar.waveform()->width() / 4, 10));
    // A quarter of 60000 ms is 15000. Dividing the width by 4 drops the fraction and a click hits
    // a whole pixel, so the tolerance is one pixel's worth of time plus 1 ms.
    EXPECT_NEAR(double(m_controller.positionMs()), 15000, 60000.0 / m_bar.waveform()->width() + 1);
    // The click may land just short of 15 s and read 00:14, so only the tens of seconds are
    // compared.
    EXPECT_TRUE(m_bar.timeLabel()->text().startsWith(QStringLiteral("00:1")));

    m_bar.setSpeakerName(QStringLiteral("Ada"));
    EXPECT_TRUE(m_bar.timeLabel()->text().endsWith(QStringLiteral("\u00B7  Ada")));
}

TEST_F(MeetingPlaybackBarTest, TheButtonsAreNamedAndTheCueMenuListsTheCues)
{
    EXPECT_EQ(m_bar.playButton()->accessibleName(), QStringLiteral("Play"));
    EXPECT_EQ(m_bar.playButton()->toolTip(), m_bar.playButton()->accessibleName());
    EXPECT_EQ(m_bar.backButton()->accessibleName(), QStringLiteral("Back 15 seconds"));
    EXPECT_EQ(m_bar.forwardButton()->toolTip(), QStringLiteral("Forward 15 seconds"));
    // Set on the button directly, as this controller has no media to play; the accessible name has
    // to follow the state.
    m_bar.playButton()->setState(true, false);
    EXPECT_EQ(m_bar.playButton()->accessibleName(), QStringLiteral("Pause"));

    EXPECT_FALSE(m_bar.cueMenuButton()->isVisible()) << "no cues, no menu";
    runTask(m_controller.load(100000, std::nullopt, std::nullopt));
    MeetingCue note = cue(65400, MeetingCueKind::note);
    note.text = QStringLiteral("Budget");
    // The mark has no text and is listed by its time alone, while the note's text follows its
    // time.
    m_bar.setCues({cue(0, MeetingCueKind::mark), note});
    ASSERT_TRUE(m_bar.cueMenuButton()->isVisible());
    EXPECT_EQ(m_bar.cueMenuButton()->accessibleName(), QStringLiteral("Note"));
    const QList<QAction*> actions = m_bar.cueMenuButton()->menu()->actions();
    ASSERT_EQ(actions.size(), 2);
    EXPECT_EQ(actions[0]->text(), QStringLiteral("00:00"));
    EXPECT_EQ(actions[1]->text(), QStringLiteral("01:05 \u00B7 Budget"));
    // Only the mark counts here, at 0 / 100000; the note at 65400 is in the menu but not among the
    // waveform's marks.
    EXPECT_EQ(m_bar.waveform()->marks(), (QList<double>{0.0})) << "a cue at 0 sits at the left edge";

    std::optional<MeetingCue> chosen;
    // Set after the menu was filled, so an entry has to look up the handler when it is triggered
    // and not when it is made.
    m_bar.setOnCueChosen([&chosen](const MeetingCue& c) { chosen = c; });
    actions[1]->trigger();
    ASSERT_TRUE(chosen);
    // The whole cue is handed over with its exact position, not the full second that the menu
    // shows.
    EXPECT_EQ(chosen->positionMs, 65400);

    int marks = 0;
    m_bar.setOnMark([&marks] { ++marks; });
    QTest::mouseClick(m_bar.markAction(), Qt::LeftButton);
    EXPECT_EQ(marks, 1);
}

TEST_F(MeetingPlaybackBarTest, SkippingStopsAtTheEnds)
{
    runTask(m_controller.load(100000, std::nullopt, std::nullopt));
    // 15 seconds back from 10000 would be -5000 and stops at 0; below, 15 seconds on from 90000
    // would be 105000 and stops at the length, 100000.
    m_controller.seek(10000);
    // The buttons stay disabled without media; their action is what is checked here.
    m_bar.backButton()->setEnabled(true);
    m_bar.forwardButton()->setEnabled(true);
    m_bar.backButton()->click();
    EXPECT_EQ(m_controller.positionMs(), 0);
    m_controller.seek(90000);
    // click() does nothing on a disabled button, so it is enabled right before the click, whatever
    // the seek did to it.
    m_bar.forwardButton()->setEnabled(true);
    m_bar.forwardButton()->click();
    EXPECT_EQ(m_controller.positionMs(), 100000);
}

TEST_F(MeetingPlaybackBarTest, ALoadFailureShowsItsTextUnderTheBar)
{
    EXPECT_FALSE(m_bar.errorLabel()->isVisible());
    // The label is checked without running the event loop, so the bar has to take up the error
    // within this call.
    m_controller.reportError(QStringLiteral("Download failed"));
    EXPECT_TRUE(m_bar.errorLabel()->isVisible());
    EXPECT_EQ(m_bar.errorLabel()->text(), QStringLiteral("Download failed"));
}

struct NoteCase
{
    const char* typed;
    bool save;
    std::optional<QString> expected;
};
class MeetingNoteDialogTest : public ::testing::TestWithParam<NoteCase>
{};
TEST_P(MeetingNoteDialogTest, GivesTheTrimmedTextOrNone)
{
    QWidget parent;
    // The task runs up to its wait for an answer before it returns, so the dialog can already be
    // found as a child of parent.
    auto task = showMeetingNoteDialog(&parent);
    auto* dialog = parent.findChild<MeetingNoteDialog*>();
    ASSERT_NE(dialog, nullptr);
    QTest::keyClicks(dialog->field(), QString::fromUtf8(GetParam().typed));
    (GetParam().save ? dialog->saveButton() : dialog->cancelButton())->click();
    // The button was clicked before anything waits for the task, so the answer must still be there
    // when runTask asks for it.
    EXPECT_EQ(runTask(std::move(task)), GetParam().expected);
}
// Text of blanks alone trims to nothing and counts as no note, the same as an empty field.
// Cancelling gives none even when text was typed.
INSTANTIATE_TEST_SUITE_P(Answers, MeetingNoteDialogTest,
                         ::testing::Values(NoteCase{"  Follow up  ", true, QStringLiteral("Follow up")},
                                           NoteCase{"    ", true, std::nullopt},
                                           NoteCase{"", true, std::nullopt},
                                           NoteCase{"Kept", false, std::nullopt}));

} // namespace
} // namespace vorlen::test
