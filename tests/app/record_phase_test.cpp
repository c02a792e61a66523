// The recording screen's phases against what its sources really do: a screen closed while its
// camera opens, a stop asked for as the recording begins, a pause the camera refuses.

#include "record_test_fixture.h"
#include "vorlen_client/framework/owned_task.h"
#include "vorlen_client/framework/provider_container.h"
#include "vorlen_client/framework/router/router.h"
#include "vorlen_client/framework/signal_gate.h"
#include "vorlen_client/providers/message_bar.h"
#include "vorlen_client/screens/record/record_providers.h"
#include "vorlen_client/screens/record/record_screen.h"
#include "vorlen_client/screens/record/record_screen_state.h"
#include "vorlen_client/screens/record/views/record_meeting_footer.h"
#include "vorlen_client/services/camera/camera_controller.h"
#include "vorlen_client/services/camera/camera_directory.h"

#include <QCoroTask>
#include <QFileInfo>
#include <QPointer>
#include <gtest/gtest.h>
#include <stdexcept>

using nlohmann::json;

namespace vorlen::test {
namespace {

// No camera can run here but the synthetic one, and it never refuses a pause: this one does.
class CameraThatCannotPause : public CameraController
{
public:
    // Finishes without ever suspending, so the camera counts as initialized as soon as the call
    // returns. CameraOpenedByHand puts its wait in front of this step.
    QCoro::Task<void> initialize() override
    {
        m_initialized = true;
        co_return;
    }
    bool isInitialized() const override { return m_initialized; }
    bool isRecordingVideo() const override { return m_recording; }
    double aspectRatio() const override { return 16.0 / 9.0; }
    QImage previewFrame() const override { return {}; }
    QCoro::Task<void> startVideoRecording(QString path) override
    {
        m_path = path;
        m_recording = true;
        co_return;
    }
    QCoro::Task<void> pauseVideoRecording() override
    {
        // Throws before m_recording is touched, so isRecordingVideo() still answers true after the
        // refusal.
        throw std::runtime_error("The camera stopped answering");
        // Never reached, but it makes this function a coroutine: the exception is kept in the task
        // and rethrown where the caller awaits it. Without it the throw would leave the call
        // itself.
        co_return;
    }
    QCoro::Task<void> resumeVideoRecording() override { co_return; }
    // Hands back the path given to startVideoRecording(), empty if there was no start. No video
    // file is written here.
    QCoro::Task<QString> stopVideoRecording() override
    {
        m_recording = false;
        co_return m_path;
    }
    QCoro::Task<void> dispose() override
    {
        m_recording = false;
        co_return;
    }

private:
    bool m_initialized = false;
    bool m_recording = false;
    QString m_path;
};

// Opens when the test says so.
class CameraOpenedByHand : public CameraThatCannotPause
{
public:
    explicit CameraOpenedByHand(std::shared_ptr<SignalGate> opened) : m_opened(std::move(opened)) {}
    QCoro::Task<void> initialize() override
    {
        // Copied into the coroutine's own frame: the controller may be destroyed during the wait,
        // and m_opened with it, while the gate must outlive the wait.
        std::shared_ptr<SignalGate> opened = m_opened;
        // Taken before suspending, because after the wait `this` may dangle and even reading
        // m_alive would be an error.
        const std::weak_ptr<bool> alive = m_alive;
        co_await gateOpened(*opened);
        // The screen may have let this camera go while it waited: there is nothing left to open.
        if (alive.expired())
            co_return;
        // Named with its class because a plain initialize() would be a virtual call back into this
        // function.
        co_await CameraThatCannotPause::initialize();
    }

private:
    std::shared_ptr<SignalGate> m_opened;
    // The value is never read, only its lifetime counts: this is the sole owner, so the weak
    // pointer in initialize() expires exactly when the camera is destroyed.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

class OneCamera : public CameraDirectory
{
public:
    explicit OneCamera(std::shared_ptr<SignalGate> opened) : m_opened(std::move(opened)) {}
    QCoro::Task<QList<CameraDescription>> availableCameras() override
    {
        co_return QList<CameraDescription>{{QStringLiteral("slow"), QStringLiteral("Slow camera")}};
    }
    std::unique_ptr<CameraController> createController(const CameraDescription&) override
    {
        // Every controller shares the test's gate, so a single open() releases them all.
        return std::make_unique<CameraOpenedByHand>(m_opened);
    }

private:
    std::shared_ptr<SignalGate> m_opened;
};

class OneCameraThatCannotPause : public CameraDirectory
{
public:
    QCoro::Task<QList<CameraDescription>> availableCameras() override
    {
        co_return QList<CameraDescription>{{QStringLiteral("stubborn"), QStringLiteral("Stubborn camera")}};
    }
    std::unique_ptr<CameraController> createController(const CameraDescription&) override
    {
        return std::make_unique<CameraThatCannotPause>();
    }
};

TEST_F(RecordScreenTest, ClosingWhileTheCameraOpensEndsThePreparationQuietly)
{
    auto opened = std::make_shared<SignalGate>();
    // The factory runs later, when the provider is first read, so it captures the shared pointer
    // by value.
    m_container->overrideWith(cameraDirectoryProvider, [opened](ProviderContainer&) {
        return std::make_unique<CameraDirectoryHolder>(std::make_unique<OneCamera>(opened));
    });
    // QPointer turns null when the screen is destroyed, which lets the test see it go without
    // touching freed memory.
    QPointer<RecordScreen> screen = &openNewRecording(false, true);
    // Leaving any earlier could close the screen before the camera wait had begun, and the case
    // would not be tested.
    ASSERT_TRUE(waitUntil([&] { return screen->state()->isCameraStarting(); }, 20000));
    router().replace(QStringLiteral("/"));
    // Gone while its camera still opens: its preparation must end there, touching nothing.
    ASSERT_TRUE(waitUntil([&] { return screen.isNull(); }, 20000));
    // Opened only once the screen is gone, so the waiting initialize() wakes up after its owner.
    opened->open();
    RecordScreen& again = openNewRecording(false, false);
    ASSERT_TRUE(waitForIdle(again));
}

TEST_F(RecordScreenTest, AStopAskedForAsTheRecordingBeginsTrashesTheMeetingWithoutAFailure)
{
    RecordScreen& screen = openNewRecording(true);
    RecordScreenState* state = screen.state();
    ASSERT_TRUE(waitForIdle(screen));
    QString id;
    QObject::connect(state, &RecordScreenState::changed, state, [&] {
        // `changed` can fire many times while recording; the empty id lets only the first one
        // through. The id is set before the signal below, so a nested `changed` does not ask for a
        // second stop.
        if (state->isRecording() && id.isEmpty()) {
            id = *state->activeMeetingId();
            emit screen.footer()->stopRequested();
        }
    });
    emit screen.footer()->startRequested();
    // A failed finish would hold the screen with its dialog instead.
    ASSERT_TRUE(waitUntil([&] { return router().location() == "/"; }, 60000))
        << state->footerStatus().toStdString();
    // An id proves that the handler ran and the stop really came from within the start.
    ASSERT_FALSE(id.isEmpty());
    EXPECT_TRUE(serverLog()["uploads"].empty());
    const json trashed = meeting(id)["meeting"];
    // contains() goes first: on a const json, operator[] with a missing key is undefined.
    EXPECT_TRUE(trashed.contains("deletedAt") && !trashed["deletedAt"].is_null()) << trashed.dump();

    // Nothing of that take runs on: a new take records both sources from the start.
    RecordScreen& next = openNewRecording(true);
    recordFor(next, 2000);
    RecordScreenState* nextState = next.state();
    ASSERT_TRUE(nextState->systemAudioPath());
    ASSERT_TRUE(
        waitUntil([&] { return QFileInfo(*nextState->systemAudioPath()).size() > 44 + 96000; }, 60000));
}

TEST_F(RecordScreenTest, APauseTheCameraRefusesIsShownAndTheRecordingGoesOn)
{
    m_container->overrideWith(cameraDirectoryProvider, [](ProviderContainer&) {
        return std::make_unique<CameraDirectoryHolder>(std::make_unique<OneCameraThatCannotPause>());
    });
    RecordScreen& screen = openNewRecording(false, true);
    RecordScreenState* state = screen.state();
    // The recording starts only once a controller exists, so that the pause has a camera to refuse
    // it.
    ASSERT_TRUE(waitUntil([&] { return state->cameraController() != nullptr; }, 20000));
    recordFor(screen, 1000);
    MessageBar& bar = m_container->read(messageBarProvider);

    emit screen.footer()->pauseToggled();
    ASSERT_TRUE(waitUntil(
        [&] { return bar.text().startsWith(QStringLiteral("Could not pause the recording: ")); }, 20000))
        << bar.text().toStdString();
    // The text thrown by pauseVideoRecording() has to reach the user at the end of the message.
    EXPECT_TRUE(bar.text().endsWith(QStringLiteral("The camera stopped answering")));
    EXPECT_FALSE(state->isPaused());
    EXPECT_TRUE(state->isRecording());
    EXPECT_EQ(state->footerStatus(), QStringLiteral("Recording"));
    // The microphone was put back too: its file goes on growing.
    const qint64 size = QFileInfo(*state->micPath()).size();
    // 8820 bytes are a tenth of a second of 16-bit mono at 44.1 kHz (88200 bytes a second), enough
    // to show that sound is still being written.
    ASSERT_TRUE(waitUntil([&] { return QFileInfo(*state->micPath()).size() > size + 8820; }, 20000));
}

TEST_F(RecordScreenTest, TheComputerStaysAwakeUntilTheFinishHasEnded)
{
    RecordScreen& screen = openNewRecording(false);
    RecordScreenState* state = screen.state();
    // Short delays keep the retries after the two failures set up below from slowing the test.
    state->setProcessingRetryDelays(std::chrono::milliseconds(10), std::chrono::milliseconds(10));
    addFault({{"method", "POST"}, {"path", "/process$"}, {"status", 500}, {"count", 2}});
    EXPECT_FALSE(state->holdsSleepLock());
    // Starts true and is only ever and-ed, so one moment without the lock leaves it false for
    // good. It would also stay true if no finish were seen, which is why sawFinishing is checked
    // beside it.
    bool heldWhileFinishing = true;
    bool sawFinishing = false;
    QObject::connect(state, &RecordScreenState::changed, state, [&] {
        if (state->isStopping() && !state->stopStatus().isEmpty()) {
            sawFinishing = true;
            heldWhileFinishing = heldWhileFinishing && state->holdsSleepLock();
        }
    });
    recordFor(screen, 1000);
    // The lock is waited for, not expected at once, since it may arrive after the recording has
    // begun.
    ASSERT_TRUE(waitUntil([&] { return state->holdsSleepLock(); }, 20000));
    emit screen.footer()->stopRequested();
    ASSERT_TRUE(waitUntil([&] { return router().location() == "/"; }, 120000));
    // Both results were gathered in locals while the finish ran, so nothing is asked of the
    // screen's state once the route has left it.
    EXPECT_TRUE(sawFinishing);
    EXPECT_TRUE(heldWhileFinishing);
}

} // namespace
} // namespace vorlen::test
