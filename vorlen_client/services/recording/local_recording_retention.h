#pragma once

#include <QCoro/QCoroFwd>
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace vorlen {

// Local recordings expire 24 hours after their last modification.
constexpr qint64 kRecordingRetentionSeconds = 86400;

// True for a base name of a local recording file: a meeting id, a kind and an optional take number
// ("<id>-mic.wav", "<id>-system-2.wav", "<id>-cam.mp4", ...). Nothing else is ever deleted.
bool isLocalRecordingName(const QString& baseName);

// The backup folder "backup" inside the private recordings folder, created (0700) when missing.
// Throws std::system_error when the private folder is unusable.
QCoro::Task<QString> recordingBackupDirectory();

// Deletes our recording files directly in `folder` last modified strictly before `cutoff`, except
// those of a take whose record there is not finished (interrupted, or waiting to upload).
// Finished takes' records of that age go too. Folders, links, other names and files of other users are left
// alone. A failure does not stop the run: the paths that could not be inspected or deleted (or the folder,
// when it cannot be listed) are returned.
QStringList cleanupDirectory(const QString& folder, const QDateTime& cutoff);

// Cleans the temporary directory (where older versions recorded), the private recordings folder
// and its backup folder, with the cut-off 24 hours ago, on a worker thread. Never throws; the
// paths that could not be cleaned are the result.
QCoro::Task<QStringList> cleanupExpiredLocalRecordings();

// "kept" in the app's data folder: recordings that must survive (a finish that failed before the
// upload) are moved here, out of retention's reach. Created (0700) when missing; throws
// std::system_error when it cannot be.
QString keptRecordingsDirectory();

// Moves the recording into `folder` (keeping its name, or the next free per-take name) and returns
// its new path. Throws std::system_error; the file stays where it was on a failure.
QString moveRecording(const QString& path, const QString& folder);

// Moves the recording into the kept folder (keeping its name, or the next free per-take name) and
// returns its new path. Throws std::system_error; the file stays where it was on a failure.
QString keepRecording(const QString& path);

} // namespace vorlen
