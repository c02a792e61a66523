/*
 * Walks one take through the recording screen and pictures each state, with the tray beside it:
 * idle, camera preview, recording, paused and finishing. It then opens the screen a second time
 * with settings meant to make the start fail, for the error picture. The elapsed time comes from a
 * clock set here, so the pictures show the same time on each run. Meetings created on the way are
 * deleted, and the router ends at "/".
 */
#include "tools/screenshots/screen_shooter.h"
#include "vorlen_api_client/vorlen_api_client.h"
#include "vorlen_client/framework/provider_container.h"
#include "vorlen_client/framework/router/router.h"
#include "vorlen_client/l10n/vorlen_l10n.h"
#include "vorlen_client/providers/api_client_provider.h"
#include "vorlen_client/screens/record/record_screen.h"
#include "vorlen_client/screens/record/record_screen_state.h"
#include "vorlen_client/screens/record/views/record_camera_area.h"
#include "vorlen_client/screens/record_settings.h"
#include "vorlen_client/services/tray/recording_tray.h"

#include <QCoroTask>
#include <QDateTime>
#include <QMainWindow>
#include <QTimer>
#include <cstdio>
#include <memory>

namespace vorlen {

namespace {

void complainAboutRecord(const char* text)
{
    std::fprintf(stderr, "screenshots: %s\n", text);
}

// The demo library stays as it was: meetings these shots create go for good.
void dropMeeting(ProviderContainer& container, const std::optional<QString>& id)
{
    // No id means that no meeting was created, so there is nothing to delete. A failed deletion is
    // swallowed below and does not fail the shots.
    if (!id)
        return;
    try {
        auto remove = apiClient(container).permanentlyDeleteMeeting(*id);
        QCoro::waitFor(remove);
    } catch (const std::exception&) {
    }
}

} // namespace

bool ScreenShooter::shootRecord(QMainWindow& window, ProviderContainer& container)
{
    Router& routes = router(container);
    routes.push(QStringLiteral("/record"),
                RecordSettings{l10n().untitledMeeting(), std::nullopt, false, false});
    auto* screen = dynamic_cast<RecordScreen*>(routes.currentPage());
    if (!screen) {
        complainAboutRecord("the recording screen is not shown");
        return false;
    }
    RecordScreenState* state = screen->state();
    settleUntil([state] { return state->canStart(); });
    bool ok = save(window, QStringLiteral("record-idle"));
    // The tray follows the same take through its states.
    RecordingTray tray(container, &window);
    ok = saveTray(tray, QStringLiteral("tray-idle")) && ok;

    state->onIncludeCameraChanged(true);
    // Kept apart from `ok` so that the picture is saved even without a preview; the missing
    // preview still fails the run.
    const bool cameraOn = settleUntil([screen] { return screen->setupCameraArea()->showsPreview(); });
    settle(500); // a few frames of the synthetic picture
    ok = save(window, QStringLiteral("record-idle-camera")) && cameraOn && ok;

    // A clock the shots set: 3 minutes 27 seconds in, whatever the machine does.
    auto now = std::make_shared<qint64>(QDateTime::currentMSecsSinceEpoch());
    // The clock keeps its own share of the number, so moving `*now` here is seen by the state and
    // the value lives as long as the clock.
    state->setClock([now] { return *now; });
    // A short interval makes the state notice the jump of 207000 ms, which is 3 × 60000 + 27 ×
    // 1000, soon after it is made.
    state->elapsedTimer()->setInterval(50);
    state->start();
    if (!settleUntil([state] { return state->isRecording(); }, 30000)) {
        complainAboutRecord("the recording did not start");
        routes.replace(QStringLiteral("/"));
        return false;
    }
    *now += 207000;
    settleUntil([state] { return state->elapsedMs() >= 207000; });
    ok = save(window, QStringLiteral("record-recording")) && ok;
    ok = saveTray(tray, QStringLiteral("tray-recording")) && ok;
    state->togglePause();
    settleUntil([state] { return state->isPaused(); });
    ok = save(window, QStringLiteral("record-paused")) && ok;
    ok = saveTray(tray, QStringLiteral("tray-paused")) && ok;
    // Read while the take is still active; the deletion comes after the screen has been left.
    const std::optional<QString> recorded = state->activeMeetingId();
    state->stop();
    settleUntil([state] { return state->isStopping(); });
    ok = save(window, QStringLiteral("record-finishing"), false) && ok;
    // The return to "/" marks the end of the take, so the meeting is deleted after that and not
    // while it is still being finished.
    settleUntil([&routes] { return routes.location() == QStringLiteral("/"); }, 60000);
    dropMeeting(container, recorded);

    // Meeting audio without the host's service: the start fails and says why.
    routes.push(QStringLiteral("/record"),
                RecordSettings{l10n().untitledMeeting(), std::nullopt, false, true});
    // The earlier screen went with its route, so both pointers are fetched again before they are
    // used.
    screen = dynamic_cast<RecordScreen*>(routes.currentPage());
    if (screen) {
        state = screen->state();
        settleUntil([state] { return state->canStart(); });
        state->start();
        // Either outcome ends the wait: should the recording start after all, the shot goes on
        // without sitting out the 30 seconds, and the meeting it made is dropped below.
        settleUntil([state] { return state->errorMessage().has_value() || state->isRecording(); }, 30000);
        ok = save(window, QStringLiteral("record-error")) && ok;
        dropMeeting(container, state->activeMeetingId());
    }
    routes.replace(QStringLiteral("/"));
    settle(300);
    return ok;
}

} // namespace vorlen
