// The meeting's video on real libmpv, drawn by its software renderer into the surface; the
// stage's modes and the floating window's placement and dragging, offscreen.

#include "playback_test_support.h"
#include "run_task.h"
#include "test_media.h"
#include "vorlen_api_client/media_kind.h"
#include "vorlen_api_client/vorlen_api_client.h"
#include "vorlen_client/l10n/vorlen_l10n.h"
#include "vorlen_client/screens/review/playback/meeting_video_picture_in_picture.h"
#include "vorlen_client/screens/review/playback/meeting_video_stage.h"
#include "vorlen_client/screens/review/playback/meeting_video_surface.h"
#include "vorlen_client/services/playback/media_player.h"
#include "vorlen_client/services/playback/meeting_media_files.h"
#include "vorlen_client/services/playback/meeting_playback_controller.h"
#include "vorlen_client/services/playback/video_output.h"
#include "vorlen_client/widgets/icon_button.h"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QWidget>

namespace vorlen::test {
namespace {

// What the surface paints over a see-through background, as inside the window's other widgets.
QImage paintedOverTransparency(QWidget& surface)
{
    QImage image(surface.size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, so without this fill the parts the surface leaves
    // unpainted would hold random colours and upset the measured fraction.
    image.fill(Qt::transparent);
    surface.render(&image);
    return image;
}

// Takes a generated video through upload, download and load, so the controller plays a file that
// came over the same path as a real one. The tests then attach the controller's video output to a
// surface and judge the picture by the share of lit pixels. Decoding and drawing happen later on
// the event loop, hence the polling with waitUntil.
class MeetingVideoTest : public PlaybackServerTest
{
protected:
    MeetingVideoTest() : m_client(baseUrl()) { m_client.setToken(QString::fromStdString(m_token)); }

    // A meeting whose camera file is a generated video, served by the reference server and
    // downloaded as the review screen does.
    QString downloadedVideo(int frames)
    {
        // Shares m_dir with the download without a clash, since the downloaded file's name ends in
        // "-webcam.mp4".
        const QString made = m_dir.filePath(QStringLiteral("made.mp4"));
        EXPECT_TRUE(writeTestVideo(made, frames));
        QFile file(made);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        const QString id = createMeeting("Video");
        // The upload sends the bytes read back from the generated file, so the server holds
        // exactly what writeTestVideo produced.
        upload(id, "webcam", file.readAll().toStdString(), "webcam.mp4", "video/mp4");
        const QString path =
            runTask(meeting_media_files::download(m_client, m_dir.path(), id, MediaKind::webcam));
        EXPECT_TRUE(path.endsWith(QStringLiteral("-webcam.mp4"))) << path.toStdString();
        return path;
    }

    VorlenApiClient m_client;
    QTemporaryDir m_dir;
    // Declared last and so destroyed first, before m_dir deletes the video it may still have open.
    MeetingPlaybackController m_controller;
};

TEST_F(MeetingVideoTest, TheDownloadedVideoOpensPausedAndItsPicturesReachTheSurfaceAtItsSize)
{
    const QString path = downloadedVideo(90);
    EXPECT_TRUE(path.endsWith(QStringLiteral("-webcam.mp4"))) << path.toStdString();
    // Neither a length nor an audio file is given, so the duration must come from the video: 90
    // frames are expected to last about 3000 ms, or 30 frames a second.
    runTask(m_controller.load(0, std::nullopt, path));
    ASSERT_FALSE(m_controller.error()) << m_controller.error()->toStdString();
    VideoOutput* output = m_controller.videoOutput();
    ASSERT_NE(output, nullptr);
    EXPECT_NEAR(double(m_controller.durationMs()), 3000, 100) << "the video drives the timeline";
    EXPECT_EQ(m_controller.positionMs(), 0);
    EXPECT_FALSE(m_controller.isPlaying());

    MeetingVideoSurface surface;
    surface.resize(320, 180);
    surface.show();
    // Measured before setOutput, as the dark baseline against which the later check for more than
    // 0.6 lit pixels has meaning.
    EXPECT_LT(litFraction(paintedOverTransparency(surface)), 0.01) << "black before any picture";
    surface.setOutput(output);
    // Paused at the start, the first picture is drawn all the same.
    ASSERT_TRUE(
        waitUntil([&] { return output->frameCount() > 0 && output->frame().size() == QSize(320, 180); }));
    EXPECT_GT(litFraction(paintedOverTransparency(surface)), 0.6);

    m_controller.togglePlay();
    ASSERT_TRUE(waitUntil([&] { return m_controller.isPlaying() && m_controller.positionMs() > 300; }));
    // The paused first picture has already been counted, so a count above zero would prove nothing
    // here. Only a rise from this value shows that playback draws further pictures.
    const quint64 drawn = output->frameCount();
    ASSERT_TRUE(waitUntil([&] { return output->frameCount() > drawn; })) << "playing draws new pictures";
    m_controller.togglePlay();
    ASSERT_TRUE(waitUntil([&] { return !m_controller.isPlaying(); }));

    m_controller.seek(2000);
    // Reads the player's own position and not the controller's, to see that the seek reached the
    // video. The 100 ms allowed are about three frames.
    ASSERT_TRUE(waitUntil([&] { return std::abs(m_controller.videoPlayer()->position() - 2000) < 100; }))
        << "at " << m_controller.videoPlayer()->position();

    // A smaller surface gets pictures drawn at its own size, even while paused.
    surface.resize(160, 90);
    ASSERT_TRUE(waitUntil([&] { return output->frame().size() == QSize(160, 90); }));
    EXPECT_GT(litFraction(paintedOverTransparency(surface)), 0.6);
}

TEST_F(MeetingVideoTest, DisposedWhilePlayingTheSurfaceTurnsBlackAndStaysQuiet)
{
    // 150 frames last about 5 s, which leaves the video still running when dispose() is called.
    const QString path = downloadedVideo(150);
    runTask(m_controller.load(0, std::nullopt, path));
    ASSERT_NE(m_controller.videoOutput(), nullptr);
    MeetingVideoSurface surface;
    surface.resize(320, 180);
    surface.show();
    surface.setOutput(m_controller.videoOutput());
    m_controller.togglePlay();
    // Waits for more than two pictures, so that drawing is well under way when the player is taken
    // down.
    ASSERT_TRUE(waitUntil([&] { return m_controller.isPlaying() && surface.output()->frameCount() > 2; }));

    m_controller.dispose();
    // Nobody calls setOutput(nullptr) here: the surface has to let go of the output by itself when
    // the controller drops it.
    EXPECT_EQ(surface.output(), nullptr) << "the pictures went with the player";
    EXPECT_EQ(m_controller.videoOutput(), nullptr);
    // Wake-ups the core queued before it closed find nothing to draw.
    QApplication::processEvents();
    // A second pass, in case handling the first batch of events posted more.
    QApplication::processEvents();
    EXPECT_LT(litFraction(paintedOverTransparency(surface)), 0.01);
}

// The two labels belong to the mode the stage starts in, not to the one the click asks for, and
// are checked before the click.
struct StageCase
{
    MeetingVideoDisplayMode from;
    bool pictureInPictureButton; // else the collapse / expand button
    MeetingVideoDisplayMode to;
    const char* collapseLabel;
    const char* pictureInPictureLabel;
};

class MeetingVideoStageTest : public ::testing::TestWithParam<StageCase>
{};

TEST_P(MeetingVideoStageTest, EachButtonLeadsToItsModeAndNamesWhatItDoes)
{
    const StageCase& c = GetParam();
    MeetingVideoStage stage;
    // Starts empty, so the comparison with the expected mode also fails when the callback never
    // runs.
    std::optional<MeetingVideoDisplayMode> chosen;
    stage.setOnModeChanged([&](MeetingVideoDisplayMode mode) { chosen = mode; });
    stage.setMode(c.from);
    stage.resize(600, 400);
    stage.show();
    EXPECT_EQ(stage.collapseButton()->toolTip(), QString::fromLatin1(c.collapseLabel));
    EXPECT_EQ(stage.collapseButton()->accessibleName(), QString::fromLatin1(c.collapseLabel));
    EXPECT_EQ(stage.pictureInPictureButton()->toolTip(), QString::fromLatin1(c.pictureInPictureLabel));
    EXPECT_EQ(stage.pictureInPictureButton()->accessibleName(), QString::fromLatin1(c.pictureInPictureLabel));
    // isVisible() is true only when the parents are shown as well, so this check relies on the
    // show() above.
    EXPECT_EQ(stage.videoArea()->isVisible(), c.from == MeetingVideoDisplayMode::inline_);
    EXPECT_EQ(stage.titleLabel()->text(), QStringLiteral("Video Recording"));

    (c.pictureInPictureButton ? stage.pictureInPictureButton() : stage.collapseButton())->click();
    EXPECT_EQ(chosen, c.to);
    EXPECT_EQ(stage.mode(), c.from) << "the screen decides; the stage only reports";
}

using Mode = MeetingVideoDisplayMode;
// Three modes times two buttons. The labels depend only on the starting mode and so repeat in both
// of its rows. From pictureInPicture both buttons ask for collapsed, although their labels differ.
INSTANTIATE_TEST_SUITE_P(
    ModesAndButtons, MeetingVideoStageTest,
    ::testing::Values(
        StageCase{Mode::collapsed, false, Mode::inline_, "Expand video", "Picture in picture"},
        StageCase{Mode::inline_, false, Mode::collapsed, "Collapse video", "Picture in picture"},
        StageCase{Mode::pictureInPicture, false, Mode::collapsed, "Collapse video", "Dock video"},
        StageCase{Mode::collapsed, true, Mode::pictureInPicture, "Expand video", "Picture in picture"},
        StageCase{Mode::inline_, true, Mode::pictureInPicture, "Collapse video", "Picture in picture"},
        StageCase{Mode::pictureInPicture, true, Mode::collapsed, "Collapse video", "Dock video"}));

TEST(MeetingVideoStageLanguageTest, TheButtonsSpeakTheDisplayLanguage)
{
    MeetingVideoStage stage;
    stage.setMode(MeetingVideoDisplayMode::collapsed);
    stage.show();
    // What the app sends every window when the display language changes.
    QEvent change(QEvent::LanguageChange);
    setL10nLocale(QLocale(QLocale::Swedish));
    // sendEvent delivers before it returns, so the labels can be read on the next line. It does
    // not take ownership either, which is why one event on the stack can be sent twice.
    QCoreApplication::sendEvent(&stage, &change);
    const QString collapse = stage.collapseButton()->toolTip();
    const QString floating = stage.pictureInPictureButton()->accessibleName();
    // A mode change alone must also pick its label in the current language, without another
    // LanguageChange event.
    stage.setMode(MeetingVideoDisplayMode::pictureInPicture);
    const QString dock = stage.pictureInPictureButton()->toolTip();
    // The locale is shared by the whole process and other tests expect English labels. It is put
    // back before the comparisons, which work on the strings saved above.
    setL10nLocale(QLocale(QLocale::English));
    QCoreApplication::sendEvent(&stage, &change);
    EXPECT_EQ(collapse, QStringLiteral("Visa videon"));
    EXPECT_EQ(floating, QStringLiteral("Bild i bild"));
    EXPECT_EQ(dock, QStringLiteral("Docka video"));
    EXPECT_EQ(stage.pictureInPictureButton()->toolTip(), QStringLiteral("Dock video")) << "back in English";
}

TEST(MeetingVideoStageInlineTest, TheDockedVideoIsSixteenByNineOfTheCardUpToItsLimit)
{
    MeetingVideoStage stage;
    // Must be declared after the stage. setSurface() places it inside the stage's video area, so
    // it has to be destroyed first and leave its parent; in the other order the stage would delete
    // an object that lives on the stack.
    MeetingVideoSurface surface;
    stage.setSurface(&surface);
    stage.setMode(MeetingVideoDisplayMode::inline_);
    stage.resize(424, 600);
    stage.show();
    // Lets pending layout and resize events run, as the surface's size is settled by them.
    QApplication::processEvents();
    EXPECT_EQ(surface.parentWidget(), stage.videoArea());
    EXPECT_EQ(surface.width(), 400) << "12 points of margin on each side";
    // The width is 424 - 2 * 12 = 400, and 400 * 9 / 16 = 225.
    EXPECT_EQ(surface.height(), 225);

    stage.resize(1624, 800);
    QApplication::processEvents();
    EXPECT_EQ(surface.width(), 1600);
    // The width still fills the card, 1624 - 24 = 1600, but sixteen by nine would make it 900
    // high; the limit applies to the height alone.
    EXPECT_EQ(surface.height(), MeetingVideoStage::maxVideoHeight);
}

// The insets follow QMargins order: left, top, right, bottom. They narrow the part of the area in
// which the card may lie.
struct PlacementCase
{
    QPoint offset;
    QSize area;
    QMargins insets;
    QPoint expected;
};

class PictureInPicturePlacementTest : public ::testing::TestWithParam<PlacementCase>
{};

TEST_P(PictureInPicturePlacementTest, TheCardStaysInsideTheArea)
{
    const PlacementCase& c = GetParam();
    // placement() is called without a card or a window, so the bounds can be tested as plain
    // arithmetic.
    EXPECT_EQ(MeetingVideoPictureInPicture::placement(c.offset, c.area, c.insets), c.expected);
}

// The offset is held at least 8 from the left and top, and insets add to each bound. With {10, 20,
// 30, 40} the smallest offset is 10 + 8 = 18 and 20 + 8 = 28; the largest is 800 - 240 - 8 - 30 =
// 522 and 600 - 135 - 120 - 40 = 305.
INSTANTIATE_TEST_SUITE_P(Offsets, PictureInPicturePlacementTest,
                         ::testing::Values(PlacementCase{{16, 16}, {800, 600}, {}, {16, 16}},
                                           PlacementCase{{0, -40}, {800, 600}, {}, {8, 8}},
                                           // Right: 800 - 240 - 8; bottom: 600 - 135 - 120.
                                           PlacementCase{{700, 500}, {800, 600}, {}, {552, 345}},
                                           PlacementCase{{-50, 1000}, {800, 600}, {}, {8, 345}},
                                           PlacementCase{
                                               {700, 500}, {800, 600}, {10, 20, 30, 40}, {522, 305}},
                                           PlacementCase{{0, 0}, {800, 600}, {10, 20, 30, 40}, {18, 28}},
                                           // Too small for the card: the lower bounds win.
                                           PlacementCase{{100, 100}, {200, 200}, {}, {8, 8}}));

class PictureInPictureDragTest : public ::testing::Test
{
protected:
    PictureInPictureDragTest() : m_card(new MeetingVideoPictureInPicture(&m_area))
    {
        m_area.resize(800, 600);
        m_area.show();
        // Keeps every reported offset in order, so a test can check the number of reports as well
        // as the last one.
        m_card->setOnMove([this](QPoint offset) { m_moves << offset; });
        m_card->show();
    }

    void mouse(QEvent::Type type, QPoint global)
    {
        QWidget* header = m_card->header();
        // Qt's buttons() gives the state after the event, so the button just released is no longer
        // among those held.
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        // The local point is worked out anew for each event because the header moves with the
        // card: the same point on the screen lies elsewhere in the header after a drag step.
        QMouseEvent event(type, QPointF(header->mapFromGlobal(global)), QPointF(global), Qt::LeftButton, held,
                          Qt::NoModifier);
        QApplication::sendEvent(header, &event);
    }

    // Declared before m_card, whose constructor takes it as parent. As the parent it also deletes
    // the card, so the plain pointer below needs no delete.
    QWidget m_area;
    MeetingVideoPictureInPicture* m_card;
    QList<QPoint> m_moves;
};

TEST_F(PictureInPictureDragTest, DraggingTheHeaderMovesTheCardWithinTheAreaAndReportsTheOffset)
{
    EXPECT_EQ(m_card->pos(), QPoint(16, 16));
    // Taken once as a screen position, before the card moves, so the later steps are all measured
    // from a fixed point.
    const QPoint start = m_card->header()->mapToGlobal(QPoint(60, 10));
    mouse(QEvent::MouseButtonPress, start);
    mouse(QEvent::MouseMove, start + QPoint(50, 30));
    EXPECT_EQ(m_card->pos(), QPoint(66, 46));
    mouse(QEvent::MouseMove, start + QPoint(2050, 2030));
    // The bounds are 800 - 240 - 8 = 552 and 600 - 135 - 120 = 345, the same as in the placement
    // cases.
    EXPECT_EQ(m_card->pos(), QPoint(552, 345)) << "held at the right and bottom bounds";
    // Back from where it was held, not from where the pointer went.
    mouse(QEvent::MouseMove, start + QPoint(1950, 1930));
    // The pointer came back by 100 in each direction, so the card goes from (552, 345) to (452,
    // 245). Measured from the press instead, 16 + 1950 would still lie beyond the bound and the
    // card would not move.
    EXPECT_EQ(m_card->pos(), QPoint(452, 245));
    mouse(QEvent::MouseButtonRelease, start + QPoint(1950, 1930));
    // Three moves give three reports, and the release adds none. The outer parentheses keep the
    // macro from splitting its argument at the commas inside the braces.
    EXPECT_EQ(m_moves, (QList<QPoint>{{66, 46}, {552, 345}, {452, 245}}));
    EXPECT_EQ(m_card->offset(), QPoint(452, 245));

    mouse(QEvent::MouseMove, start);
    EXPECT_EQ(m_card->pos(), QPoint(452, 245)) << "no drag after the release";

    // A smaller area pulls the card back in.
    m_area.resize(500, 400);
    QApplication::processEvents();
    // The new bounds are 500 - 240 - 8 = 252 and 400 - 135 - 120 = 145, and the card's offset
    // (452, 245) lies beyond both.
    EXPECT_EQ(m_card->pos(), QPoint(252, 145));
}

TEST_F(PictureInPictureDragTest, DockAndMinimiseAreReportedAndNamed)
{
    int docked = 0;
    int minimised = 0;
    m_card->setOnDock([&] { ++docked; });
    m_card->setOnMinimise([&] { ++minimised; });
    EXPECT_EQ(m_card->dockButton()->accessibleName(), QStringLiteral("Dock video"));
    EXPECT_EQ(m_card->minimiseButton()->accessibleName(), QStringLiteral("Collapse"));
    EXPECT_EQ(m_card->titleLabel()->text(), QStringLiteral("Video Recording"));
    EXPECT_GE(m_card->dockButton()->width(), 28);
    EXPECT_EQ(m_card->width(), MeetingVideoPictureInPicture::cardWidth);
    // click() runs the callback before it returns, so the counters can be compared without the
    // event loop. A count of exactly one also rules out a button that reports twice or sets off
    // the other's callback.
    m_card->dockButton()->click();
    m_card->minimiseButton()->click();
    EXPECT_EQ(docked, 1);
    EXPECT_EQ(minimised, 1);
}

} // namespace
} // namespace vorlen::test
