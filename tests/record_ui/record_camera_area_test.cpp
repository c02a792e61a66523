/*
 * Checks what the camera area of the record screen shows: a column with spinner or icon, caption
 * and button, or the camera's picture. The column follows the four values given to setCameraState,
 * while the picture needs a controller that is attached and initialized. A fake camera supplies
 * single-colour frames and signals changes, and the tests read pixels from a grab of the area to
 * see what was drawn and where.
 */
#include "record_ui_test_support.h"
#include "vorlen_client/screens/record/views/record_camera_area.h"
#include "vorlen_client/services/camera/camera_controller.h"
#include "vorlen_client/theme/current_colors.h"
#include "vorlen_client/widgets/busy_spinner.h"

#include <QCoroTask>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace vorlen {
namespace {

// A camera that shows one still picture.
class StillCamera : public CameraController
{
public:
    StillCamera(QImage frame, bool initialized) : m_frame(std::move(frame)), m_initialized(initialized) {}

    // The signal carries no image, so a listener has to fetch the new one through previewFrame();
    // it is stored before the signal goes out.
    void show(QImage frame)
    {
        m_frame = std::move(frame);
        emit previewFrameChanged();
    }
    // Becoming ready is announced by the frame signal alone, so the area has to ask
    // isInitialized() again when that signal arrives.
    void open()
    {
        m_initialized = true;
        emit previewFrameChanged();
    }

    // Unlike open(), this sends no signal.
    QCoro::Task<void> initialize() override
    {
        m_initialized = true;
        co_return;
    }
    bool isInitialized() const override { return m_initialized; }
    bool isRecordingVideo() const override { return false; }
    // The cast comes before the division; in whole numbers 160 / 90 would be 1 instead of about
    // 1.78.
    double aspectRatio() const override { return double(m_frame.width()) / m_frame.height(); }
    QImage previewFrame() const override { return m_frame; }
    QCoro::Task<void> startVideoRecording(QString) override { co_return; }
    QCoro::Task<void> pauseVideoRecording() override { co_return; }
    QCoro::Task<void> resumeVideoRecording() override { co_return; }
    QCoro::Task<QString> stopVideoRecording() override { co_return QString(); }
    QCoro::Task<void> dispose() override { co_return; }

private:
    QImage m_frame;
    bool m_initialized;
};

QImage filled(int width, int height, QColor color)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

const QString kStarting = QStringLiteral("Starting camera…");
const QString kPreviewHere = QStringLiteral("Camera preview will appear here");
const QString kAudioOnly = QStringLiteral("Audio only — camera is off");
const QString kUnavailable = QStringLiteral("Camera unavailable. You can still record audio-only.");

// The fields from switchOn to recording go into setCameraState; those from spinner onwards are
// what the column must show for them.
struct CameraCase
{
    const char* name;
    bool switchOn;
    bool starting;
    std::optional<QString> message;
    bool recording;
    bool spinner;
    const char* icon; // none while the spinner turns
    QString caption;
    bool tryAgain;
};

class RecordCameraAreaStateTest : public ::testing::TestWithParam<CameraCase>
{};

TEST_P(RecordCameraAreaStateTest, ShowsTheColumnOfItsState)
{
    const CameraCase& c = GetParam();
    test::useAppFonts();
    RecordCameraArea area;
    area.resize(480, 320);
    area.show();
    area.setCameraState(c.switchOn, c.starting, c.message, c.recording);

    EXPECT_FALSE(area.showsPreview());
    // isVisibleTo asks whether the child would show with the area shown, so the answer does not
    // depend on the state of the window itself.
    EXPECT_EQ(area.spinner()->isVisibleTo(&area), c.spinner);
    EXPECT_EQ(area.spinner()->width(), RecordCameraArea::spinnerSize);
    EXPECT_EQ(area.iconLabel()->isVisibleTo(&area), c.icon != nullptr);
    if (c.icon) {
        EXPECT_EQ(area.iconLabel()->text(), QString::fromLatin1(c.icon));
    }
    EXPECT_EQ(area.iconLabel()->width(), RecordCameraArea::iconSize);
    EXPECT_EQ(area.captionLabel()->text(), c.caption);
    EXPECT_EQ(area.tryAgainButton()->isVisibleTo(&area), c.tryAgain);
}

// Starting wins over a message, so startingOverMessage still shows the starting text. Otherwise a
// message replaces the default caption, and the switch picks the icon: videocam_off when on, mic
// when off. The button to try again needs the switch on, no start under way and no recording.
INSTANTIATE_TEST_SUITE_P(
    States, RecordCameraAreaStateTest,
    ::testing::Values(
        CameraCase{"starting", true, true, std::nullopt, false, true, nullptr, kStarting, false},
        CameraCase{"startingOverMessage", true, true, kUnavailable, false, true, nullptr, kStarting, false},
        CameraCase{"failed", true, false, kUnavailable, false, false, "videocam_off", kUnavailable, true},
        CameraCase{"waiting", true, false, std::nullopt, false, false, "videocam_off", kPreviewHere, true},
        CameraCase{"recordingWithoutCamera", true, false, kUnavailable, true, false, "videocam_off",
                   kUnavailable, false},
        CameraCase{"noCamera", false, false, QStringLiteral("No camera found. Recording audio only."), false,
                   false, "mic", QStringLiteral("No camera found. Recording audio only."), false},
        CameraCase{"audioOnly", false, false, std::nullopt, false, false, "mic", kAudioOnly, false},
        CameraCase{"audioOnlyRecording", false, false, std::nullopt, true, false, "mic", kAudioOnly, false}),
    [](const ::testing::TestParamInfo<CameraCase>& info) { return std::string(info.param.name); });

class RecordCameraAreaTest : public ::testing::Test
{
protected:
    RecordCameraAreaTest()
    {
        test::useAppFonts();
        area.resize(400, 400);
        area.show();
    }

    // grab() renders the widget on the spot, so a test need not wait for a paint event before
    // reading a colour.
    QColor pixel(QPointF at) { return area.grab().toImage().pixelColor(at.toPoint()); }

    RecordCameraArea area;
};

TEST_F(RecordCameraAreaTest, TryAgainAsksForTheCamera)
{
    QSignalSpy again(&area, &RecordCameraArea::tryAgainRequested);
    area.setCameraState(true, false, kUnavailable, false);
    QTest::mouseClick(area.tryAgainButton(), Qt::LeftButton);
    EXPECT_EQ(again.count(), 1);
    // The language changes while the button already exists, so its text has to be translated again
    // in place.
    test::ScopedLanguage swedish(&area, QLocale::Swedish);
    EXPECT_EQ(area.tryAgainButton()->text(), QStringLiteral("Försök med kameran igen"));
}

TEST_F(RecordCameraAreaTest, AnOpenCameraIsDrawnCentredAtItsAspectAndRedrawnOnEachFrame)
{
    StillCamera camera(filled(160, 90, Qt::green), /*initialized=*/true);
    area.setCameraState(true, false, std::nullopt, false);
    area.setController(&camera);
    EXPECT_TRUE(area.showsPreview());
    EXPECT_FALSE(area.findChild<QWidget*>(QStringLiteral("cameraPlaceholder"))->isVisibleTo(&area));
    // A 160 by 90 picture in a 400 by 400 area is limited by the width: 400 * 90 / 160 = 225 high.
    // Centred, it leaves 87.5 above and below, so its middle lies at y = 200.
    const QRectF frame = area.previewRect();
    EXPECT_DOUBLE_EQ(frame.width(), 400);
    EXPECT_DOUBLE_EQ(frame.height(), 225);
    EXPECT_DOUBLE_EQ(frame.center().y(), 200);
    EXPECT_EQ(pixel(frame.center()), QColor(Qt::green));
    // Above the picture, and in its rounded corner, nothing of it is drawn.
    EXPECT_NE(pixel({200, 40}), QColor(Qt::green));
    EXPECT_NE(pixel(frame.topLeft() + QPointF(1, 1)), QColor(Qt::green));

    const QObjectList children = area.children();
    // The next frame must reach the screen through the signal alone, without any child being added
    // or replaced.
    camera.show(filled(160, 90, Qt::blue));
    EXPECT_EQ(pixel(frame.center()), QColor(Qt::blue));
    EXPECT_EQ(area.children(), children);

    // Taller than wide: the height limits it.
    camera.show(filled(90, 160, Qt::red));
    // For 90 by 160 the full height of 400 gives a width of 400 * 90 / 160 = 225.
    const QRectF portrait = area.previewRect();
    EXPECT_DOUBLE_EQ(portrait.height(), 400);
    EXPECT_DOUBLE_EQ(portrait.width(), 225);
    EXPECT_EQ(pixel(portrait.center()), QColor(Qt::red));
}

TEST_F(RecordCameraAreaTest, ACameraStillOpeningKeepsTheColumnWithoutTryAgain)
{
    StillCamera camera(filled(160, 90, Qt::green), /*initialized=*/false);
    area.setCameraState(true, false, std::nullopt, false);
    area.setController(&camera);
    EXPECT_FALSE(area.showsPreview());
    EXPECT_EQ(area.captionLabel()->text(), kPreviewHere);
    // The same state without a controller, the "waiting" case above, offers the button; an
    // attached camera that is not ready yet withholds it.
    EXPECT_FALSE(area.tryAgainButton()->isVisibleTo(&area));

    camera.open();
    EXPECT_TRUE(area.showsPreview());
    EXPECT_EQ(pixel(area.previewRect().center()), QColor(Qt::green));

    // Detaching brings back the column and, with the switch still on and nothing recording, the
    // button too.
    area.setController(nullptr);
    EXPECT_FALSE(area.showsPreview());
    EXPECT_TRUE(area.tryAgainButton()->isVisibleTo(&area));
}

TEST_F(RecordCameraAreaTest, AGoneControllerLeavesThePreview)
{
    // Held by pointer so that the camera can be destroyed while the area lives on; the area gets
    // only a raw pointer and does not own it.
    auto camera = std::make_unique<StillCamera>(filled(160, 90, Qt::green), true);
    area.setCameraState(true, false, std::nullopt, false);
    area.setController(camera.get());
    ASSERT_TRUE(area.showsPreview());
    // The area is not told through setController, so it has to notice the destruction by itself; a
    // pointer kept past this line would lead showsPreview() to a deleted object.
    camera.reset();
    EXPECT_FALSE(area.showsPreview());
    EXPECT_TRUE(area.captionLabel()->isVisibleTo(&area));
}

TEST_F(RecordCameraAreaTest, FramedTheColumnSitsOnTheSurfaceAndBareItDoesNot)
{
    area.setCameraState(false, false, std::nullopt, false);
    // Read from the current theme, so the test holds whichever colours are in use.
    const QColor surface = currentVorlenColors().surface();
    // This point is halfway across and 8 below the top edge, where the background shows and not
    // the column's contents.
    EXPECT_EQ(pixel({200, 8}), surface);
    area.setBare(true);
    EXPECT_NE(pixel({200, 8}), surface);
}

} // namespace
} // namespace vorlen
