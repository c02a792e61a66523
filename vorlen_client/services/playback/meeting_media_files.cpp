/*
 * Names a meeting's recording after its id and media kind, has the API client download it into the
 * given folder and returns the path the client reports.
 */
#include "vorlen_client/services/playback/meeting_media_files.h"

#include "vorlen_api_client/media_kind.h"
#include "vorlen_api_client/vorlen_api_client.h"
#include "vorlen_api_client/vorlen_api_exception.h"
#include "vorlen_client/l10n/vorlen_l10n.h"
#include "vorlen_client/utils/state_error.h"
#include "vorlen_media/private_recording_files.h"
#include "vorlen_models/downloaded_media_file.h"

#include <QCoroTask>

namespace vorlen::meeting_media_files {

QString directory()
{
    return privateRecordingsFolder();
}

// All arguments but `api` are taken by value, because the coroutine still needs them after the
// caller's own copies may be gone.
QCoro::Task<QString> download(VorlenApiClient& api, QString folder, QString meetingId, MediaKind kind,
                              std::function<bool()> stillWanted)
{
    // The id comes from the server and must not choose where the file lands.
    if (!isPlainFileName(meetingId))
        throw StateError(QStringLiteral("The meeting id is not usable as a file name"));
    const QString fallback = kind == MediaKind::webcam ? QStringLiteral(".mp4") : QStringLiteral(".mp3");
    QCoro::Task<DownloadedMediaFile> downloading =
        api.downloadMediaToFile(meetingId, kind, folder, meetingId + QLatin1Char('-') + mediaKindName(kind),
                                fallback, std::move(stillWanted));
    try {
        const DownloadedMediaFile file = co_await std::move(downloading);
        co_return file.path;
    } catch (const VorlenApiException& failure) {
        // Only a full disk gets a localized text here. Other client failures are rethrown
        // unchanged, so callers can still tell them apart by kind().
        if (failure.kind() == VorlenApiException::Kind::noSpace)
            throw StateError(l10n().downloadNoSpace());
        throw;
    }
}

} // namespace vorlen::meeting_media_files
