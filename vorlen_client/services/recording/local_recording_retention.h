#pragma once

#include <QCoro/QCoroFwd>
#include <QDateTime>
#include <QString>

namespace vorlen {

// Local recordings expire 24 hours after their last modification.
constexpr qint64 kRecordingRetentionSeconds = 86400;

// True for a base name of a local recording file (meeting id + "-mic.wav", "-system.wav", ...),
// and for any name containing "-microphone".
bool isLocalRecordingName(const QString& baseName);

// The backup folder "vorlen-backup" in the temporary directory, created when missing.
QCoro::Task<QString> recordingBackupDirectory();

// Deletes the recording files directly in `folder` last modified strictly before `cutoff`. Folders,
// links and other files are left alone. The first failure ends the run and is thrown
// (std::runtime_error); files already deleted stay deleted.
void cleanupDirectory(const QString& folder, const QDateTime& cutoff);

// Cleans the temporary directory, then the backup folder, with the cut-off 24 hours ago.
QCoro::Task<void> cleanupExpiredLocalRecordings();

} // namespace vorlen
