#pragma once

#include <QCoroFwd>
#include <QString>
#include <functional>

namespace vorlen {

class VorlenApiClient;
enum class MediaKind;

namespace meeting_media_files {

// The user's own folder for downloaded recordings: the private recordings folder ("vorlen-" and
// the user id in the temporary directory, 0700), created when missing. Throws std::system_error
// when it cannot be made, or when what stands there is not a folder of this user.
QString directory();

// Downloads the meeting's recording of `kind` into folder as "<meetingId>-microphone<ext>" or
// "<meetingId>-webcam<ext>", streamed to disk, replacing a file of that name, readable by the
// user only; returns its path. The extension is the download's suggested one, else ".mp3" or
// ".mp4". A meeting id that is not a plain file name throws StateError before any request;
// download failures are the client's VorlenApiException, except that a disk without room for
// the file fails with StateError and the catalog's text (nothing is left behind). stillWanted: see
// VorlenApiClient::downloadMediaToFile. `api` must outlive the task.
QCoro::Task<QString> download(VorlenApiClient& api, QString folder, QString meetingId, MediaKind kind,
                              std::function<bool()> stillWanted = {});

} // namespace meeting_media_files

} // namespace vorlen
