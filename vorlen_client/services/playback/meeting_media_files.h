#pragma once

#include <QString>

namespace vorlen {

struct DownloadedMedia;
enum class MediaKind;

namespace meeting_media_files {

// The user's own folder for downloaded recordings inside the temporary directory ("vorlen-"
// and the user id, 0700), created when missing. Throws StateError when it cannot be made, or
// when what stands there is not a folder of this user.
QString directory();

// Writes the download as "<meetingId>-microphone<ext>" or "<meetingId>-webcam<ext>" into
// folder, replacing a file of that name, readable by the user only, flushed; returns its path.
// The extension is the download's suggested one, else ".mp3" or ".mp4". Throws StateError for a
// meeting id that is not a plain file name, or when the file cannot be written.
QString write(const QString& folder, const QString& meetingId, MediaKind kind, const DownloadedMedia& media);

} // namespace meeting_media_files

} // namespace vorlen
