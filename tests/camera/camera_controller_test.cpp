/*
 * Drives a CameraController through real GStreamer pipelines fed by a synthetic source, and checks
 * preview, recording, teardown and the kinds of its errors. The fixture puts a pipeline
 * description in an environment variable, the camera directory turns it into one camera, and
 * test::runTask waits for a coroutine and rethrows what it threw. In between, the tests run the Qt
 * event loop themselves, as frames and failure signals are delivered there. The source has to be
 * set before createCamera, and initialize has to come before a recording. Recorded files are
 * judged by decoding them and by counting their MP4 boxes.
 */
#include "run_task.h"
#include "video_file_probe.h"
#include "vorlen_client/framework/owned_task.h"
#include "vorlen_client/services/camera/camera_controller.h"
#include "vorlen_client/services/camera/camera_error.h"
#include "vorlen_client/services/camera/camera_failure_message.h"
#include "vorlen_client/services/camera/gst_camera_directory.h"
#include "vorlen_client/services/camera/gst_runtime.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <chrono>
#include <functional>
#include <gst/gst.h>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <sys/stat.h>

using namespace std::chrono_literals;

namespace vorlen {
namespace {

// With is-live the source makes frames at clock pace, so spinning for 2 s records about 2 s of
// video.
constexpr const char* kBall = "videotestsrc is-live=true pattern=ball";

// Runs the event loop for a while: the camera records in real time.
void spin(std::chrono::milliseconds duration)
{
    // Queued signals and resumed coroutines run inside exec; a plain sleep would hold them back.
    // The loop is also the timer's context, so the quit reaches this loop and no outer one.
    QEventLoop loop;
    QTimer::singleShot(duration, &loop, &QEventLoop::quit);
    loop.exec();
}

// Runs the event loop until `done` holds; false when `limit` passed first.
bool spinUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 20s)
{
    QElapsedTimer clock;
    clock.start();
    // The condition is tested before the limit, so one that already holds returns true without
    // spinning. The wait can overrun the limit by about one 20 ms step.
    while (!done()) {
        if (clock.elapsed() > limit.count())
            return false;
        spin(20ms);
    }
    return true;
}

// Permission bits of a file, or 0 when stat fails, so a missing file also fails a comparison with
// 0600. The mask drops the file type: a regular file's 0100600 becomes 0600.
unsigned fileMode(const QString& path)
{
    struct stat info
    {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return 0;
    return info.st_mode & 07777;
}

class CameraTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        useSource(kBall);
    }
    // The environment belongs to the whole process, so a source left behind would reach whatever
    // test runs next.
    void TearDown() override { qunsetenv("VORLEN_TEST_CAMERA_SOURCE"); }

    static void useSource(const char* description) { qputenv("VORLEN_TEST_CAMERA_SOURCE", description); }

    std::unique_ptr<CameraController> createCamera()
    {
        auto directory = createCameraDirectory();
        const auto cameras = test::runTask(directory->availableCameras());
        // A fatal ASSERT needs a function that returns void, so a wrong count is recorded with
        // EXPECT and an empty list gives null.
        EXPECT_EQ(cameras.size(), 1);
        return cameras.isEmpty() ? nullptr : directory->createController(cameras.first());
    }

    // A failing initialize throws out of here and ends the test, so callers get a camera that is
    // open.
    std::unique_ptr<CameraController> openCamera()
    {
        auto camera = createCamera();
        test::runTask(camera->initialize());
        return camera;
    }

    // Counts signals from the moment of the call. Frames shown earlier don't count, so asking for
    // 3 after a recording proves that the preview is still moving.
    static bool waitForFrames(CameraController& camera, int count)
    {
        int frames = 0;
        auto connection =
            QObject::connect(&camera, &CameraController::previewFrameChanged, [&] { ++frames; });
        const bool arrived = spinUntil([&] { return frames >= count; });
        // The slot writes to a local counter, so it must be disconnected before this function
        // returns; the next frame would otherwise write to a dead variable.
        QObject::disconnect(connection);
        return arrived;
    }

    QString path(const QString& name) const { return m_dir.filePath(name); }

    // Deletes the folder and the recordings in it when the fixture goes, which is after the
    // cameras local to the test body are gone.
    QTemporaryDir m_dir;
};

// The count of one has to hold on a machine with real cameras too: a given source replaces the
// devices instead of joining them.
TEST_F(CameraTest, DirectoryListsOnlyTheTestCameraWhenASourceIsGiven)
{
    auto directory = createCameraDirectory();
    const auto cameras = test::runTask(directory->availableCameras());
    ASSERT_EQ(cameras.size(), 1);
    EXPECT_EQ(cameras.first().label, QStringLiteral("Test camera"));
    EXPECT_FALSE(cameras.first().id.isEmpty());
}

TEST_F(CameraTest, DirectoryWithoutTestSourceListsDevicesOnly)
{
    // Undoes what SetUp set. On a machine without a camera the list may be empty, and then the
    // loop below checks nothing.
    qunsetenv("VORLEN_TEST_CAMERA_SOURCE");
    auto directory = createCameraDirectory();
    const auto cameras = test::runTask(directory->availableCameras());
    for (const CameraDescription& camera : cameras) {
        EXPECT_NE(camera.label, QStringLiteral("Test camera"));
        EXPECT_TRUE(camera.id.startsWith(QLatin1String("/dev/"))) << camera.id.toStdString();
    }
}

TEST_F(CameraTest, PreviewDeliversSmallFramesAtTheMediumPresetsAspect)
{
    auto camera = createCamera();
    EXPECT_FALSE(camera->isInitialized());
    // The ratio has a value before the camera is open, while there is still no frame to take it
    // from.
    EXPECT_DOUBLE_EQ(camera->aspectRatio(), 16.0 / 9.0);
    EXPECT_TRUE(camera->previewFrame().isNull());

    test::runTask(camera->initialize());
    EXPECT_TRUE(camera->isInitialized());
    EXPECT_FALSE(camera->isRecordingVideo());
    ASSERT_TRUE(waitForFrames(*camera, 3));
    const QImage frame = camera->previewFrame();
    ASSERT_FALSE(frame.isNull());
    // Half of 1280x720 in both directions, the size the recording test below finds in the file
    // from this same source.
    EXPECT_EQ(frame.size(), QSize(640, 360));
    EXPECT_NEAR(camera->aspectRatio(), 16.0 / 9.0, 1e-6);
    // The ball pattern, not a blank picture.
    bool varied = false;
    // Looks at every fourth pixel both ways, at most 160 x 90 = 14400 of them, and stops at the
    // first that differs from the top left corner.
    for (int y = 0; y < frame.height() && !varied; y += 4)
        for (int x = 0; x < frame.width() && !varied; x += 4)
            varied = frame.pixel(x, y) != frame.pixel(0, 0);
    EXPECT_TRUE(varied);
    test::runTask(camera->dispose());
}

TEST_F(CameraTest, TakesTheNearestSizeTheCameraOffers)
{
    // The filter leaves one size and rate on offer, so 1280x720 can't be had and the camera has to
    // settle for 640x480.
    useSource("videotestsrc is-live=true ! capsfilter caps=video/x-raw,width=640,height=480,framerate=15/1");
    auto camera = openCamera();
    ASSERT_TRUE(waitForFrames(*camera, 2));
    EXPECT_NEAR(camera->aspectRatio(), 4.0 / 3.0, 1e-6);
    // Not scaled down: this frame is already 640 wide, like the preview of a 1280x720 camera.
    EXPECT_EQ(camera->previewFrame().size(), QSize(640, 480));

    test::runTask(camera->startVideoRecording(path("small.mp4")));
    spin(1500ms);
    EXPECT_EQ(test::runTask(camera->stopVideoRecording()), path("small.mp4"));
    const test::VideoFileFacts facts = test::probeVideoFile(path("small.mp4"));
    EXPECT_EQ(facts.codec, QStringLiteral("video/x-h264")) << facts.discoverError.toStdString();
    EXPECT_EQ(facts.width, 640);
    EXPECT_EQ(facts.height, 480);
    EXPECT_GT(facts.decodedFrames, 0) << facts.decodeError.toStdString();
    test::runTask(camera->dispose());
}

TEST_F(CameraTest, RecordingLeavesPausesOutAndKeepsThePreviewRunning)
{
    auto camera = openCamera();
    ASSERT_TRUE(waitForFrames(*camera, 1));
    const QString target = path("take.mp4");

    QElapsedTimer wall;
    // Runs from before the start until after the stop, so it includes the paused second and the
    // time the calls themselves take.
    wall.start();
    test::runTask(camera->startVideoRecording(target));
    EXPECT_TRUE(camera->isRecordingVideo());
    spin(2000ms);
    test::runTask(camera->pauseVideoRecording());
    spin(1000ms);
    test::runTask(camera->resumeVideoRecording());
    spin(1000ms);
    const QString recorded = test::runTask(camera->stopVideoRecording());
    const double wallSeconds = wall.elapsed() / 1000.0;
    EXPECT_EQ(recorded, target);
    EXPECT_FALSE(camera->isRecordingVideo());
    EXPECT_EQ(fileMode(recorded), 0600u);

    const test::VideoFileFacts facts = test::probeVideoFile(recorded);
    EXPECT_TRUE(facts.discoverError.isEmpty()) << facts.discoverError.toStdString();
    EXPECT_EQ(facts.codec, QStringLiteral("video/x-h264"));
    EXPECT_EQ(facts.width, 1280);
    EXPECT_EQ(facts.height, 720);
    EXPECT_TRUE(facts.decodeError.isEmpty()) << facts.decodeError.toStdString();
    // Three seconds at 30 frames a second would be about 90 frames; the low bound leaves room for
    // a slow machine.
    EXPECT_GT(facts.decodedFrames, 30);
    // About 3 s recorded in at least 4 s of wall time: the paused second is not in the file.
    EXPECT_GT(facts.durationSeconds, 2.0);
    // With 4.1 s on the wall clock the limit is 3.6 s: a 3 s file passes, while one that kept the
    // pause would be about 4 s long and fail.
    EXPECT_LT(facts.durationSeconds, wallSeconds - 0.5);
    // The decoded frames must span the length the file states; a gap left in the timestamps by the
    // pause would pull the two apart.
    EXPECT_NEAR(facts.decodedSeconds, facts.durationSeconds, 0.5);

    // The preview goes on after the recording ended.
    EXPECT_TRUE(waitForFrames(*camera, 3));
    EXPECT_TRUE(camera->isInitialized());

    // A second take at the same path gets the next name and leaves the first alone.
    const qint64 firstSize = QFileInfo(recorded).size();
    test::runTask(camera->startVideoRecording(target));
    spin(1200ms);
    // The name may differ from the one asked for, so a caller has to use the path that stop
    // returns.
    const QString second = test::runTask(camera->stopVideoRecording());
    EXPECT_EQ(second, path("take-2.mp4"));
    EXPECT_EQ(fileMode(second), 0600u);
    EXPECT_EQ(QFileInfo(recorded).size(), firstSize);
    EXPECT_GT(test::probeVideoFile(second).decodedFrames, 0);
    EXPECT_NEAR(test::probeVideoFile(recorded).durationSeconds, facts.durationSeconds, 1e-3);

    test::runTask(camera->dispose());
    EXPECT_FALSE(camera->isInitialized());
    // Disposing again must complete without an error.
    test::runTask(camera->dispose());
}

TEST_F(CameraTest, DisposeFinishesARunningRecording)
{
    auto camera = openCamera();
    const QString target = path("disposed.mp4");
    test::runTask(camera->startVideoRecording(target));
    // Thirty preview frames are about one second, which leaves a margin over the 0.5 s and 10
    // frames expected below.
    ASSERT_TRUE(waitForFrames(*camera, 30));
    test::runTask(camera->dispose());
    EXPECT_FALSE(camera->isRecordingVideo());
    EXPECT_FALSE(camera->isInitialized());
    const test::VideoFileFacts facts = test::probeVideoFile(target);
    EXPECT_TRUE(facts.discoverError.isEmpty()) << facts.discoverError.toStdString();
    EXPECT_GT(facts.durationSeconds, 0.5);
    EXPECT_GT(facts.decodedFrames, 10);
    test::runTask(camera->dispose());
}

TEST_F(CameraTest, MisuseIsRefusedWithCameraError)
{
    auto camera = createCamera();
    // A refused start must not leave an empty file behind, hence the check for existence after it.
    EXPECT_THROW(test::runTask(camera->startVideoRecording(path("early.mp4"))), CameraError);
    EXPECT_FALSE(QFile::exists(path("early.mp4")));
    test::runTask(camera->initialize());
    EXPECT_THROW(test::runTask(camera->stopVideoRecording()), CameraError);
    EXPECT_THROW(test::runTask(camera->pauseVideoRecording()), CameraError);

    test::runTask(camera->startVideoRecording(path("one.mp4")));
    // The refusal leaves the first recording running, so the stop that follows still succeeds.
    EXPECT_THROW(test::runTask(camera->startVideoRecording(path("two.mp4"))), CameraError);
    EXPECT_FALSE(QFile::exists(path("two.mp4")));
    test::runTask(camera->stopVideoRecording());
    EXPECT_THROW(test::runTask(camera->stopVideoRecording()), CameraError);

    test::runTask(camera->dispose());
    // Dispose is final: the controller can't be opened again, and a new one has to be created.
    EXPECT_THROW(test::runTask(camera->initialize()), CameraError);
    EXPECT_THROW(test::runTask(camera->startVideoRecording(path("late.mp4"))), CameraError);
}

TEST_F(CameraTest, AFileThatCannotBeCreatedIsACameraError)
{
    auto camera = openCamera();
    // The parent folder doesn't exist and is not created on demand. The failed start must also
    // reset the recording state, or the next start would be refused as a second one.
    EXPECT_THROW(test::runTask(camera->startVideoRecording(path("missing-folder/take.mp4"))), CameraError);
    EXPECT_FALSE(camera->isRecordingVideo());
    // The camera is still usable.
    test::runTask(camera->startVideoRecording(path("take.mp4")));
    ASSERT_TRUE(waitForFrames(*camera, 10));
    EXPECT_EQ(test::runTask(camera->stopVideoRecording()), path("take.mp4"));
    test::runTask(camera->dispose());
}

class BrokenSource : public CameraTest, public ::testing::WithParamInterface<const char*>
{};

TEST_P(BrokenSource, InitializeThrowsCameraError)
{
    // Replaces the ball from SetUp. Creating the camera still succeeds with a broken description;
    // the error has to come from initialize.
    useSource(GetParam());
    auto camera = createCamera();
    EXPECT_THROW(test::runTask(camera->initialize()), CameraError);
    EXPECT_FALSE(camera->isInitialized());
    test::runTask(camera->dispose());
}

// An element that doesn't exist, a description that ends in a link to nothing, and a device node
// that can't be opened.
INSTANTIATE_TEST_SUITE_P(Sources, BrokenSource,
                         ::testing::Values("nosuchcameraelement is-live=true", "videotestsrc !",
                                           "v4l2src device=/nonexistent/video9"));

TEST_F(CameraTest, AFailureWhileRunningIsReported)
{
    // Fails after about three seconds of frames.
    useSource("videotestsrc is-live=true ! identity error-after=90");
    auto camera = createCamera();
    QStringList failures;
    QObject::connect(camera.get(), &CameraController::failed,
                     [&](const QString& message) { failures.append(message); });
    bool openFailed = false;
    try {
        test::runTask(camera->initialize());
    } catch (const CameraError&) {
        openFailed = true; // a very slow start meets the failure while opening: the same fact
    }
    if (!openFailed) {
        ASSERT_TRUE(spinUntil([&] { return !failures.isEmpty(); }));
        // Gives a second report time to arrive, so that a count of one means the failure was
        // reported once.
        spin(200ms);
        EXPECT_EQ(failures.size(), 1);
        EXPECT_FALSE(failures.first().isEmpty());
        // A failure while running closes the camera by itself, before any dispose, and recording
        // is refused from then on.
        EXPECT_FALSE(camera->isInitialized());
        EXPECT_THROW(test::runTask(camera->startVideoRecording(path("after-failure.mp4"))), CameraError);
    }
    test::runTask(camera->dispose());
}

TEST_F(CameraTest, DestroyingARecordingCameraLeavesAPlayableFile)
{
    const QString target = path("abandoned.mp4");
    {
        // There is no stop or dispose here: leaving the block destroys the camera in the middle of
        // its recording.
        auto camera = openCamera();
        test::runTask(camera->startVideoRecording(target));
        // Each moof box heads one fragment, so two complete ones show that video has reached the
        // disk before the camera goes.
        ASSERT_TRUE(spinUntil([&] { return test::countCompleteBoxes(target, "moof") >= 2; }));
    }
    // Frames queued for the destroyed camera must go nowhere.
    spin(300ms);
    const test::VideoFileFacts facts = test::probeVideoFile(target);
    EXPECT_GE(facts.decodedFrames, 25) << facts.decodeError.toStdString();
}

// The end of a finished fragmented MP4: the muxer writes its index of fragments last.
bool isFinished(const QString& file)
{
    // While recording goes on there is no mfra box yet, so this gives false for a file still being
    // written.
    return test::countCompleteBoxes(file, "mfra") == 1;
}

TEST_F(CameraTest, AStoppedRecordingEndsWithTheIndexOfItsFragments)
{
    auto camera = openCamera();
    const QString target = path("stopped.mp4");
    test::runTask(camera->startVideoRecording(target));
    ASSERT_TRUE(waitForFrames(*camera, 20));
    EXPECT_FALSE(isFinished(target));
    test::runTask(camera->stopVideoRecording());
    EXPECT_TRUE(isFinished(target));
    test::runTask(camera->dispose());
}

// The owner of a recording camera may go at any moment; the file it was writing is finished all
// the same, and nothing waits on the camera after it has gone.
TEST_F(CameraTest, DestroyingARecordingCameraFinishesItsFile)
{
    const QString target = path("destroyed.mp4");
    {
        auto camera = openCamera();
        test::runTask(camera->startVideoRecording(target));
        ASSERT_TRUE(spinUntil([&] { return test::countCompleteBoxes(target, "moof") >= 2; }));
    }
    // The file may be finished after the destructor has returned, and there is no camera left to
    // ask, so the file itself is polled while the event loop runs.
    ASSERT_TRUE(spinUntil([&] { return isFinished(target); }));
    const test::VideoFileFacts facts = test::probeVideoFile(target);
    EXPECT_TRUE(facts.discoverError.isEmpty()) << facts.discoverError.toStdString();
    EXPECT_GE(facts.decodedFrames, 25) << facts.decodeError.toStdString();
}

TEST_F(CameraTest, DestroyingACameraWhileItStopsStillFinishesTheFileAndCompletesTheStop)
{
    const QString target = path("stopping.mp4");
    auto camera = openCamera();
    test::runTask(camera->startVideoRecording(target));
    ASSERT_TRUE(waitForFrames(*camera, 20));
    // Empty while the stop is pending, a null string when it threw, and the path when it worked.
    // The wait below therefore ends in either case, and the comparison tells them apart.
    std::optional<QString> stopped;
    // A coroutine lambda keeps its captures in the lambda object and not in the coroutine's frame,
    // so watch has to outlive the coroutine. Calling a temporary lambda here would leave dangling
    // references.
    auto watch = [&]() -> QCoro::Task<void> {
        try {
            stopped = co_await camera->stopVideoRecording();
        } catch (...) {
            stopped = QString();
        }
    };
    // A QCoro task starts running at the call, so the stop is already under way when the camera is
    // destroyed on the next line.
    QCoro::Task<void> stopping = watch();
    // From here on camera is null. The coroutine may not touch it when it resumes, and just stores
    // its result.
    camera.reset();
    ASSERT_TRUE(spinUntil([&] { return stopped.has_value(); }));
    EXPECT_EQ(*stopped, target);
    EXPECT_TRUE(isFinished(target));
    EXPECT_GT(test::probeVideoFile(target).decodedFrames, 10);
}

TEST_F(CameraTest, DestroyingACameraWhileItOpensEndsTheOpenAtOnce)
{
    auto camera = createCamera();
    bool ended = false;
    bool ownerGone = false;
    auto watch = [&]() -> QCoro::Task<void> {
        // OwnerGone is told apart from other errors, while ended is set on every way out; an open
        // that failed for another reason would set just that one.
        try {
            co_await camera->initialize();
        } catch (const OwnerGone&) {
            ownerGone = true;
        } catch (...) {
        }
        ended = true;
    };
    QCoro::Task<void> opening = watch();
    // If the open had already ended here, destroying the camera would no longer test anything.
    ASSERT_FALSE(ended) << "the camera opens off the app thread";
    camera.reset();
    // No event loop has run since the reset, so the destructor itself must have resumed the
    // waiting coroutine with OwnerGone.
    EXPECT_TRUE(ended);
    EXPECT_TRUE(ownerGone);
    // The half-opened pipeline goes on its own; nothing queued reaches the destroyed camera.
    spin(300ms);
}

// A file the camera cannot create is no question of the camera's permission, whatever its path
// says.
TEST_F(CameraTest, AVideoFileThatCannotBeCreatedIsNotAPermissionProblem)
{
    auto camera = openCamera();
    try {
        // The missing folder has the word permission in its name, so a message chosen by searching
        // the error's text for that word could wrongly ask for camera access.
        test::runTask(camera->startVideoRecording(path("no-permission-needed/take.mp4")));
        ADD_FAILURE() << "the folder does not exist";
    } catch (const CameraError& error) {
        EXPECT_EQ(cameraFailureMessage(error),
                  QStringLiteral("Camera unavailable. You can still record audio-only."));
    }
    test::runTask(camera->dispose());
}

TEST_F(CameraTest, FailuresNameTheirKind)
{
    // Gives the kind of the CameraError a task ends with, or nothing when it succeeds, which then
    // fails the comparison. The call that makes the task runs outside the try block, so its error
    // has to travel through the task.
    const auto kindOf = [](QCoro::Task<void> task) {
        try {
            test::runTask(std::move(task));
        } catch (const CameraError& error) {
            return std::optional(error.kind());
        }
        return std::optional<CameraErrorKind>();
    };
    auto camera = createCamera();
    EXPECT_EQ(kindOf(camera->startVideoRecording(path("early.mp4"))), CameraErrorKind::invalidState);
    test::runTask(camera->initialize());
    EXPECT_EQ(kindOf(camera->pauseVideoRecording()), CameraErrorKind::invalidState);
    // The same open camera gives another kind here: the call is allowed in this state, but the
    // file can't be made.
    EXPECT_EQ(kindOf(camera->startVideoRecording(path("missing/take.mp4"))), CameraErrorKind::recordingFile);
    test::runTask(camera->dispose());
    EXPECT_EQ(kindOf(camera->initialize()), CameraErrorKind::invalidState);
}

struct BrokenSourceCase
{
    const char* source;
    CameraErrorKind kind;
};

// GoogleTest finds this through the argument's namespace and names a failing case by its source;
// without it the struct would be printed as raw bytes.
void PrintTo(const BrokenSourceCase& c, std::ostream* out)
{
    *out << c.source;
}

class BrokenSourceKind : public CameraTest, public ::testing::WithParamInterface<BrokenSourceCase>
{};

TEST_P(BrokenSourceKind, InitializeSaysWhyTheCameraCannotBeUsed)
{
    useSource(GetParam().source);
    auto camera = createCamera();
    // Stays empty when initialize succeeds, and an empty optional equals no kind, so the test
    // fails in that case as well.
    std::optional<CameraErrorKind> kind;
    try {
        test::runTask(camera->initialize());
    } catch (const CameraError& error) {
        kind = error.kind();
    }
    EXPECT_EQ(kind, GetParam().kind);
    test::runTask(camera->dispose());
}

// A missing element counts as notInstalled; a malformed description and a device that won't open
// both count as unavailable.
INSTANTIATE_TEST_SUITE_P(
    Sources, BrokenSourceKind,
    ::testing::Values(BrokenSourceCase{"nosuchcameraelement is-live=true", CameraErrorKind::notInstalled},
                      BrokenSourceCase{"videotestsrc !", CameraErrorKind::unavailable},
                      BrokenSourceCase{"v4l2src device=/nonexistent/video9", CameraErrorKind::unavailable}));

TEST_F(CameraTest, AFailureWhileRunningIsReportedWithItsKind)
{
    // Fails after about a second of frames.
    useSource("videotestsrc is-live=true ! identity error-after=30");
    auto camera = createCamera();
    QStringList failures;
    QList<std::pair<CameraErrorKind, QString>> kinded;
    QObject::connect(camera.get(), &CameraController::failed,
                     [&](const QString& message) { failures.append(message); });
    QObject::connect(camera.get(), &CameraController::failedWithKind,
                     [&](CameraErrorKind kind, const QString& message) {
                         // For the first failure both lists are empty here, 0 and 0. Had failed
                         // been emitted before failedWithKind, this would compare 1 with 0.
                         EXPECT_EQ(failures.size(), kinded.size()) << "the kind comes first";
                         kinded.append({kind, message});
                     });
    bool openFailed = false;
    try {
        test::runTask(camera->initialize());
    } catch (const CameraError&) {
        openFailed = true; // a very slow start meets the failure while opening
    }
    if (!openFailed) {
        ASSERT_TRUE(spinUntil([&] { return !failures.isEmpty(); }));
        // Waiting for the plain signal is enough, because the one with the kind came before it.
        // The assertion is fatal as first() needs an element.
        ASSERT_EQ(kinded.size(), 1);
        EXPECT_EQ(kinded.first().first, CameraErrorKind::unavailable);
        EXPECT_EQ(kinded.first().second, failures.first());
    }
    test::runTask(camera->dispose());
}

TEST(CameraErrorText, RefusedDeviceAccessSaysPermission)
{
    ensureGstreamer();
    // The message itself says nothing of permission; the reason is in the debug string passed
    // next. gstErrorText has to carry it into the text, or the check of the final message would
    // fail.
    GError* error = g_error_new_literal(GST_RESOURCE_ERROR, GST_RESOURCE_ERROR_OPEN_READ_WRITE,
                                        "Could not open device '/dev/video0' for reading and writing.");
    const QString text = gstErrorText(error, "v4l2_calls.c(637): system error: Permission denied");
    // gstErrorText leaves the error with its caller, and the text it returned stays valid after
    // the error is freed.
    g_error_free(error);
    EXPECT_TRUE(text.contains(QLatin1String("Could not open device")));
    EXPECT_EQ(cameraFailureMessage(CameraError(text)),
              QStringLiteral("Camera permission is required to use video."));

    GError* busy = g_error_new_literal(GST_RESOURCE_ERROR, GST_RESOURCE_ERROR_BUSY, "Device is busy.");
    // A busy device's reason is not added to the text, unlike a refused access: the message comes
    // back unchanged.
    EXPECT_EQ(gstErrorText(busy, "system error: Device or resource busy"), QStringLiteral("Device is busy."));
    g_error_free(busy);
}

} // namespace
} // namespace vorlen
