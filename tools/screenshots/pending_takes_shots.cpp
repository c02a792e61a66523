#include "tools/screenshots/screen_shooter.h"
#include "vorlen_client/framework/provider_container.h"
#include "vorlen_client/framework/router/router.h"
#include "vorlen_client/screens/home/home_screen.h"
#include "vorlen_client/screens/home/pending_takes_panel.h"
#include "vorlen_client/screens/record/take_uploader.h"
#include "vorlen_client/services/recording/take_records.h"
#include "vorlen_media/private_recording_files.h"
#include "vorlen_media/wav_file_writer.h"

#include <QDateTime>
#include <QDir>
#include <QMainWindow>
#include <QUuid>
#include <cstdio>
#include <exception>
#include <vector>

namespace vorlen {

namespace {

// A take of a few seconds of silence with its record in `state`: a waiting one in the upload queue,
// an interrupted one where it was recorded.
void storeTake(const QString& name, qint64 startedAtMs, LocalTakeState state)
{
    LocalTake take;
    take.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    QString folder = privateRecordingsFolder();
    if (state == LocalTakeState::waiting) {
        folder = QDir(takeQueueDirectory()).filePath(take.id);
        ensurePrivateFolder(folder);
    }
    take.name = name;
    take.startedAtMs = startedAtMs;
    take.micFile = take.id + QStringLiteral("-mic.wav");
    take.state = state;
    if (state == LocalTakeState::interrupted)
        take.meetingId = take.id;
    const QString mic = QDir(folder).filePath(take.micFile);
    WavFileWriter writer(44100, 1);
    writer.open(mic);
    writer.appendSilence(3 * 88200);
    writer.finish();
    writeTakeRecord(takeRecordPathFor(mic), take);
}

} // namespace

bool ScreenShooter::shootPendingTakes(QMainWindow& window, ProviderContainer& container)
{
    auto* home = dynamic_cast<HomeScreen*>(router(container).currentPage());
    if (!home) {
        std::fprintf(stderr, "screenshots: the home screen is not shown\n");
        return false;
    }
    TakeUploader& uploader = container.read(takeUploaderProvider);
    // The rows as they stand while the server is away: nothing goes up behind the picture.
    uploader.setHeld(true);
    bool ok = true;
    try {
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        storeTake(QStringLiteral("Supplier check-in"), now - 3600000, LocalTakeState::waiting);
        storeTake(QStringLiteral("Quarterly planning"), now - 7200000, LocalTakeState::interrupted);
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "screenshots: the takes could not be stored: %s\n", failure.what());
        ok = false;
    }
    uploader.reload();
    ok = settleUntil([&] { return home->pendingTakes()->isVisible(); }) && ok;
    ok = save(window, QStringLiteral("home-pending-takes")) && ok;
    // Later runs start from an empty queue again.
    std::vector<QString> ids;
    for (const TakeUploader::Entry& entry : uploader.entries())
        ids.push_back(entry.stored.take.id);
    for (const QString& id : ids)
        uploader.remove(id);
    uploader.setHeld(false);
    return ok;
}

} // namespace vorlen
