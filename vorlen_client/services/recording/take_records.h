#pragma once

#include "vorlen_client/services/recording/local_take.h"

#include <QList>
#include <QSet>
#include <QString>
#include <optional>

namespace vorlen {

// A take's record and where it lies; its files lie in the same folder.
struct StoredTake
{
    QString recordPath;
    LocalTake take;

    QString folder() const;
    // The files named by the record, as paths.
    QString micPath() const;
    std::optional<QString> systemAudioPath() const;
    std::optional<QString> cameraPath() const;
};

// The record beside a take's files, named after its microphone file ("<id>-mic.take.json").
QString takeRecordPathFor(const QString& micPath);
bool isTakeRecordName(const QString& baseName);

// Writes the record as a private file (0600) and syncs it to the disk before it replaces the
// older one, so that a crash leaves either record whole. Throws std::system_error.
void writeTakeRecord(const QString& path, const LocalTake& take);
// None when the file is missing, not ours, or not a record.
std::optional<LocalTake> readTakeRecord(const QString& path);

// The file names of every take in `folder` whose record is not finished: retention leaves them.
QSet<QString> heldRecordingNames(const QString& folder);
// Deletes the records in `folder` of finished takes last written before `cutoffMs` (their files go
// by retention's own rule); the paths that could not be deleted.
QStringList removeExpiredTakeRecords(const QString& folder, qint64 cutoffMs);

// "upload-queue" in the app's data folder, outside retention; created (0700) when missing.
// Throws std::system_error when it cannot be.
QString takeQueueDirectory();

// Moves the take's files, then its record (with `state`), into a folder of its own in the queue;
// the files a source never wrote are dropped from the record. Throws std::system_error; what was
// not moved stays where it was, still named by the old record.
StoredTake enqueueTake(const QString& recordPath, LocalTakeState state);

// Every take that waits for the person or the uploader: the queue's, and those left interrupted
// (or marked for upload) in the recordings folder. Oldest first.
QList<StoredTake> listStoredTakes();

// At start, before any recording: each take whose record says it was still recording was
// interrupted. Its WAV files are made readable up to their last byte and its record says so.
void markInterruptedTakes();

// Deletes the take's files and record, and its queue folder when it has one.
void removeStoredTake(const StoredTake& stored);

} // namespace vorlen
