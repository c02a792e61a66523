// The tray's icon and menu over the real recording screen, the reference server and the private
// PulseAudio daemon. Offscreen there is no tray host: the menu is driven as the host would.

#include "record_test_fixture.h"
#include "run_task.h"
#include "vorlen_client/framework/provider_container.h"
#include "vorlen_client/framework/router/router.h"
#include "vorlen_client/framework/state_provider.h"
#include "vorlen_client/l10n/vorlen_l10n.h"
#include "vorlen_client/providers/auth_providers.h"
#include "vorlen_client/screens/record/leave_recording_dialog.h"
#include "vorlen_client/screens/record/record_screen.h"
#include "vorlen_client/screens/record/record_screen_state.h"
#include "vorlen_client/services/recording_control/recording_control.h"
#include "vorlen_client/services/tray/recording_tray.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QLocale>
#include <QMenu>
#include <QSystemTrayIcon>
#include <gtest/gtest.h>

namespace vorlen::test {
namespace {

// Drives RecordingTray inside the test process by triggering its menu actions, then checks that
// its icon, tooltip and action states agree with RecordingControl and the current take. Starting,
// pausing and stopping finish later than the trigger, so tests wait for control().activity()
// before they read the tray. The quit handler only counts in m_quits, which lets a test see a quit
// without ending. Language changes reach beyond one fixture, so the destructor goes back to
// English.
class RecordingTrayTest : public RecordScreenTest
{
protected:
    RecordingTrayTest() : m_tray(*m_container, router().view())
    {
        // Stands in for the real quit, which would end the test program; m_quits tells how often
        // and when the tray asked for it.
        m_tray.setQuitHandler([this] { ++m_quits; });
        router().view()->resize(1100, 760);
        router().view()->show();
    }
    ~RecordingTrayTest() override { switchLanguage(QLocale(QLocale::English)); }

    RecordingControl& control() { return m_container->read(recordingControlProvider); }

    // As the app switches: the catalog first, then the language change to every window.
    static void switchLanguage(const QLocale& locale)
    {
        setL10nLocale(locale);
        // sendEvent() delivers at once and does not take ownership, so one event on the stack
        // serves all windows and the new texts can be read right after the call.
        QEvent change(QEvent::LanguageChange);
        for (QWidget* window : QApplication::topLevelWidgets())
            QCoreApplication::sendEvent(window, &change);
    }

    // Rendered at one fixed size, so that two icons can be compared by their pixels.
    QImage iconImage() const { return m_tray.icon()->icon().pixmap(22, 22).toImage(); }

    RecordingTray m_tray;
    int m_quits = 0;
};

TEST_F(RecordingTrayTest, IconTooltipAndMenuFollowTheRecordingTheMenuDrives)
{
    // No tray host offscreen: nothing is shown and the menu still works.
    EXPECT_FALSE(m_tray.showWhereAvailable());
    EXPECT_EQ(m_tray.icon()->toolTip(), "Vorlen");
    EXPECT_TRUE(m_tray.startAction()->isEnabled());
    EXPECT_FALSE(m_tray.pauseAction()->isEnabled());
    EXPECT_FALSE(m_tray.stopAction()->isEnabled());
    EXPECT_EQ(m_tray.pauseAction()->text(), "Pause");
    const QImage idle = iconImage();

    m_tray.startAction()->trigger();
    // Triggering only begins the start; the take, the screen and the tray are looked at once the
    // control reports Recording.
    ASSERT_TRUE(waitUntil([&] { return control().activity() == RecordingActivity::Recording; }, 60000));
    RecordScreenState* take = control().currentTake();
    ASSERT_NE(take, nullptr);
    EXPECT_NE(currentRecordScreen(), nullptr) << router().location().toStdString();
    EXPECT_EQ(m_tray.icon()->toolTip(), "Vorlen: recording");
    EXPECT_FALSE(m_tray.startAction()->isEnabled());
    EXPECT_TRUE(m_tray.pauseAction()->isEnabled());
    EXPECT_TRUE(m_tray.stopAction()->isEnabled());
    const QImage recording = iconImage();
    EXPECT_NE(recording, idle);
    // The size awaited below is the 44-byte WAV header plus two seconds of 88200 bytes each:
    // 176444 bytes.
    const QString mic = *take->micPath();
    // Two seconds of microphone audio: a take shorter than a second is discarded at stop.
    ASSERT_TRUE(waitUntil([&] { return QFile(mic).size() > 44 + 2 * 88200; }, 60000));

    m_tray.pauseAction()->trigger();
    ASSERT_TRUE(waitUntil([&] { return control().activity() == RecordingActivity::Paused; }, 60000));
    EXPECT_TRUE(take->isPaused());
    EXPECT_EQ(m_tray.icon()->toolTip(), "Vorlen: recording paused");
    EXPECT_EQ(m_tray.pauseAction()->text(), "Resume");
    // Paused has an icon of its own, different from both the recording and the idle one.
    EXPECT_NE(iconImage(), recording);
    EXPECT_NE(iconImage(), idle);

    // The same action resumes, as its text now says.
    m_tray.pauseAction()->trigger();
    ASSERT_TRUE(waitUntil([&] { return control().activity() == RecordingActivity::Recording; }, 60000));
    EXPECT_EQ(m_tray.pauseAction()->text(), "Pause");

    // Read while the take still runs, because the server is asked about this meeting after the
    // stop.
    const QString id = *take->activeMeetingId();
    m_tray.stopAction()->trigger();
    ASSERT_TRUE(waitUntil([&] { return control().activity() == RecordingActivity::Idle; }, 60000));
    EXPECT_EQ(m_tray.icon()->toolTip(), "Vorlen");
    EXPECT_EQ(iconImage(), idle);
    EXPECT_TRUE(m_tray.startAction()->isEnabled());
    // Stopped as from the screen's own Stop: the meeting goes to the server.
    ASSERT_TRUE(waitUntil([&] { return meeting(id)["meeting"]["status"] != "recording"; }, 60000))
        << meeting(id).dump();
    EXPECT_EQ(m_quits, 0);
}

TEST_F(RecordingTrayTest, QuitWhileRecordingAsksAndCancelKeepsRecording)
{
    // runTask() returns when the start has finished, so the take can be read without waiting for
    // the activity.
    ASSERT_TRUE(runTask(control().start()).ok);
    RecordScreenState* take = control().currentTake();
    ASSERT_NE(take, nullptr);

    m_tray.quitAction()->trigger();
    ASSERT_TRUE(waitUntil([&] { return m_tray.quitDialog() != nullptr; }));
    EXPECT_TRUE(m_tray.quitDialog()->isVisible());
    // A second Quit while asking asks nothing more.
    LeaveRecordingDialog* asked = m_tray.quitDialog();
    m_tray.quitAction()->trigger();
    EXPECT_EQ(m_tray.quitDialog(), asked);

    asked->reject();
    ASSERT_TRUE(waitUntil([&] { return m_tray.quitDialog() == nullptr; }));
    // Lets anything still queued by the cancelled dialog run, so that a late quit would show in
    // the count below.
    QCoreApplication::processEvents();
    EXPECT_EQ(m_quits, 0);
    EXPECT_TRUE(take->isRecording());
    EXPECT_EQ(control().activity(), RecordingActivity::Recording);

    // Cancelling must leave the tray able to ask again. The count awaited below covers the whole
    // test, so reaching exactly 1 also means the earlier Quits added none.
    m_tray.quitAction()->trigger();
    ASSERT_TRUE(waitUntil([&] { return m_tray.quitDialog() != nullptr; }));
    m_tray.quitDialog()->accept();
    // The take is left as from the screen's close, and only then does the app quit.
    ASSERT_TRUE(waitUntil([&] { return m_quits == 1; }, 60000));
    EXPECT_FALSE(take->isRecording() || take->isStopping());
}

TEST_F(RecordingTrayTest, QuitWithNothingRecordingAsksNothing)
{
    m_tray.quitAction()->trigger();
    ASSERT_TRUE(waitUntil([&] { return m_quits == 1; }));
    EXPECT_EQ(m_tray.quitDialog(), nullptr);
}

TEST_F(RecordingTrayTest, SignedOutOffersNoStart)
{
    // Without a token the start is refused at once: the tray follows the provider directly, and no
    // wait is needed.
    m_container->read(authTokenProvider).set(std::nullopt);
    EXPECT_FALSE(m_tray.startAction()->isEnabled());
    EXPECT_EQ(m_tray.icon()->toolTip(), "Vorlen");
}

TEST_F(RecordingTrayTest, ShortcutTogglesTheRecording)
{
    m_tray.toggleRecording();
    ASSERT_TRUE(waitUntil([&] { return control().activity() == RecordingActivity::Recording; }, 60000));
    RecordScreenState* take = control().currentTake();
    // A take of less than a second would be discarded at stop, so the clock has to pass 1000 ms
    // before the second toggle.
    ASSERT_TRUE(waitUntil([&] { return take->elapsedMs() >= 1000; }, 60000));
    // While recording, the toggle stops the take rather than pausing it: the activity goes to
    // Idle.
    m_tray.toggleRecording();
    ASSERT_TRUE(waitUntil([&] { return control().activity() == RecordingActivity::Idle; }, 60000));
}

TEST_F(RecordingTrayTest, MenuAndTooltipSpeakTheDisplayLanguage)
{
    switchLanguage(QLocale(QLocale::Swedish));
    EXPECT_EQ(m_tray.startAction()->text(), "Starta inspelning");
    EXPECT_EQ(m_tray.pauseAction()->text(), "Pausa");
    EXPECT_EQ(m_tray.stopAction()->text(), "Stoppa mötet");
    EXPECT_EQ(m_tray.openAction()->text(), "Öppna Vorlen");
    EXPECT_EQ(m_tray.quitAction()->text(), "Avsluta");
    ASSERT_TRUE(runTask(control().start()).ok);
    ASSERT_TRUE(waitUntil([&] { return m_tray.icon()->toolTip() == "Vorlen: spelar in"; }, 60000));
    // Switching during a take has to rewrite the tooltip of the running state too, not only the
    // menu texts.
    switchLanguage(QLocale(QLocale::English));
    EXPECT_EQ(m_tray.icon()->toolTip(), "Vorlen: recording");
    EXPECT_EQ(m_tray.startAction()->text(), "Start recording");
    // Ends the take, so that it does not run on into the fixture's teardown.
    ASSERT_TRUE(runTask(control().stop()).ok);
}

} // namespace
} // namespace vorlen::test
