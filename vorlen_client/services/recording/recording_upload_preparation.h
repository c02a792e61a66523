#pragma once

#include "vorlen_client/services/recording/prepared_upload.h"

#include <QCoro/QCoroFwd>

namespace vorlen {

struct UploadCompression;

// These choose the name and media type of a recorded file's upload, and refuse
// (std::system_error) a file that is a link or belongs to another user: only our own recordings
// leave the machine. Without compression the file is uploaded as it lies on disk.
QCoro::Task<PreparedUpload> prepareMicrophoneUpload(QString path);
QCoro::Task<PreparedUpload> prepareSystemUpload(QString path);
PreparedUpload prepareAudioUpload(const QString& path, const QString& mp3Name);

// With compression enabled, the WAV at `path` is encoded on a background thread at low priority
// into a private copy, and the copy is what the upload sends. The WAV stays untouched as the
// master; when the compression fails for any reason the WAV itself is prepared instead.
QCoro::Task<PreparedUpload> prepareMicrophoneUpload(QString path, UploadCompression compression);
QCoro::Task<PreparedUpload> prepareSystemUpload(QString path, UploadCompression compression);

// Removes the compressed copy an upload was prepared with, once it is no longer needed (sent or
// failed: the next try compresses again). Never touches `masterPath`.
void discardPreparedCopy(const PreparedUpload& upload, const QString& masterPath);

} // namespace vorlen
