/*
 * Deletes expired recordings and moves those that must survive. Cleanup runs on a pool thread over
 * three folders; in each, expired take records go first, then the names still held are read, and
 * only then are recordings deleted. A move reserves a free name in the target folder, then renames
 * onto it, or copies and deletes when the folders are on different file systems. Failed moves
 * throw, while cleanup collects the paths it could not handle.
 */
#include "vorlen_client/services/recording/local_recording_retention.h"

#include "vorlen_client/services/recording/take_records.h"
#include "vorlen_media/private_recording_files.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPromise>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThreadPool>
#include <cerrno>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace vorlen {

namespace {

[[noreturn]] void refuse(int error, const QString& what)
{
    throw std::system_error(error, std::generic_category(), what.toStdString());
}

QStringList cleanupAll(const QDateTime& cutoff)
{
    // Stands outside the try block, so its failures are still returned when the private folder is
    // unusable.
    QStringList failures = cleanupDirectory(QDir::tempPath(), cutoff);
    try {
        const QString folder = privateRecordingsFolder();
        failures += cleanupDirectory(folder, cutoff);
        const QString backup = QDir(folder).filePath(QStringLiteral("backup"));
        failures += cleanupDirectory(backup, cutoff);
    } catch (const std::system_error&) {
        // Not ours or not usable: nothing in it is ours to delete.
    }
    return failures;
}

// Copies into the reserved private file `fd` (taking it over) and deletes the original: the
// fallback of a move across file systems (the temporary directory is often a tmpfs).
void copyThenRemove(const QString& from, int fd, const QString& to)
{
    QFile target;
    // Once open, the QFile owns `fd` and closes it; after a failed open it is closed by hand.
    if (!target.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        QFile::remove(to);
        refuse(EIO, QStringLiteral("Cannot write %1").arg(to));
    }
    QFile source(from);
    bool complete = source.open(QIODevice::ReadOnly);
    QByteArray block;
    // Copies 1 MiB at a time. An empty block means the end or a read error, which only
    // source.error() below tells apart.
    while (complete && !(block = source.read(1 << 20)).isEmpty())
        complete = target.write(block) == block.size();
    // flush() only empties Qt's buffer into the system; fsync() puts the data on the disk, which
    // must happen before the original is deleted.
    complete =
        complete && source.error() == QFileDevice::NoError && target.flush() && ::fsync(target.handle()) == 0;
    target.close();
    if (!complete) {
        QFile::remove(to);
        refuse(EIO, QStringLiteral("Cannot copy %1 to %2").arg(from, to));
    }
    QFile::remove(from);
}

} // namespace

bool isLocalRecordingName(const QString& baseName)
{
    // After 36 hex digits or dashes, "-cam-12.mp4" matches, but "-mic-1234.wav" does not: a take
    // number has at most three digits.
    static const QRegularExpression recordingPattern(
        // \z, not $: $ also matches before a final line break.
        QStringLiteral("^[0-9a-f-]{36}-(mic|system|microphone|webcam|cam)(-[0-9]{1,3})?\\.[a-z0-9]+\\z"),
        QRegularExpression::CaseInsensitiveOption);
    return recordingPattern.match(baseName).hasMatch();
}

QCoro::Task<QString> recordingBackupDirectory()
{
    const QString folder = QDir(privateRecordingsFolder()).filePath(QStringLiteral("backup"));
    ensurePrivateFolder(folder);
    co_return folder;
}

QStringList cleanupDirectory(const QString& folder, const QDateTime& cutoff)
{
    const QFileInfo folderInfo(folder);
    if (!folderInfo.exists())
        return {};
    QDir dir(folder);
    if (!folderInfo.isDir() || !dir.isReadable())
        return {folder};
    QStringList failures = removeExpiredTakeRecords(folder, cutoff.toMSecsSinceEpoch());
    const QSet<QString> held = heldRecordingNames(folder);
    const uid_t self = ::geteuid();
    const QFileInfoList entries = dir.entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QFileInfo& entry : entries) {
        // isFile() looks through a symbolic link, so links are ruled out on their own.
        if (entry.isSymLink() || !entry.isFile() || !isLocalRecordingName(entry.fileName()) ||
            entry.ownerId() != self || held.contains(entry.fileName()))
            continue;
        const QDateTime modified = entry.fileTime(QFileDevice::FileModificationTime);
        // An unknown age is reported as a failure, never taken as expired.
        if (!modified.isValid()) {
            failures.append(entry.filePath());
            continue;
        }
        if (modified < cutoff && !QFile::remove(entry.filePath()))
            failures.append(entry.filePath());
    }
    return failures;
}

QCoro::Task<QStringList> cleanupExpiredLocalRecordings()
{
    const QDateTime cutoff = QDateTime::currentDateTime().addSecs(-kRecordingRetentionSeconds);
    // QPromise cannot be copied, so the task shares it; this also keeps it alive if the waiting
    // coroutine is destroyed first.
    auto promise = std::make_shared<QPromise<QStringList>>();
    QFuture<QStringList> done = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, cutoff] {
        promise->addResult(cleanupAll(cutoff));
        promise->finish();
    });
    co_return co_await done;
}

QString keptRecordingsDirectory()
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (data.isEmpty() || !QDir().mkpath(data))
        refuse(ENOENT, QStringLiteral("Cannot create the folder %1").arg(data));
    const QString kept = QDir(data).filePath(QStringLiteral("kept"));
    ensurePrivateFolder(kept);
    return kept;
}

QString keepRecording(const QString& path)
{
    return moveRecording(path, keptRecordingsDirectory());
}

QString moveRecording(const QString& path, const QString& folder)
{
    checkOwnRecordingFile(path);
    if (!QFileInfo::exists(path))
        refuse(ENOENT, QStringLiteral("The recording %1 does not exist").arg(path));
    const QString wanted = QDir(folder).filePath(QFileInfo(path).fileName());
    // Reserves a name that no other file has, then moves onto it.
    const CreatedFile reserved = createPrivateTakeFile(wanted);
    // rename() replaces the empty reserved file in one step, so no other file can take the name in
    // between. `fd` then belongs to the replaced file and is only closed.
    if (::rename(QFile::encodeName(path).constData(), QFile::encodeName(reserved.path).constData()) == 0) {
        ::close(reserved.fd);
        return reserved.path;
    }
    // Read at once, because the calls below may change errno. EXDEV means two different file
    // systems; any other error gives up and removes the empty reserved file.
    const int error = errno;
    if (error != EXDEV) {
        ::close(reserved.fd);
        QFile::remove(reserved.path);
        refuse(error, QStringLiteral("Cannot move %1 to %2").arg(path, reserved.path));
    }
    copyThenRemove(path, reserved.fd, reserved.path);
    return reserved.path;
}

} // namespace vorlen
