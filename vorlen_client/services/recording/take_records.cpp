/*
 * Keeps a JSON record beside each take's files and moves takes from the recordings folder to the
 * upload queue. StoredTake resolves the file names in a record against the record's own folder, so
 * moving a take means moving its files and writing a new record beside them. Reading goes through
 * readTakeRecord() and writing through writeTakeRecord(); nothing is cached, so the disk is the
 * only state. markInterruptedTakes() turns leftover `recording` records into `interrupted` ones,
 * which listStoredTakes() then reports and enqueueTake() or removeStoredTake() can take further.
 */
#include "vorlen_client/services/recording/take_records.h"

#include "vorlen_client/services/recording/local_recording_retention.h"
#include "vorlen_media/private_recording_files.h"
#include "vorlen_media/wav_header_repair.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QStandardPaths>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <system_error>
#include <unistd.h>

namespace vorlen {

namespace {

const QLatin1String kRecordSuffix(".take.json");

[[noreturn]] void refuse(int error, const QString& what)
{
    throw std::system_error(error, std::generic_category(), what.toStdString());
}

// Flushes the folder's entries: fsync on a file alone does not make its new name survive a power
// cut. This is best effort, and a folder that cannot be opened is passed over silently.
void syncFolder(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

QList<StoredTake> recordsIn(const QString& folder)
{
    QList<StoredTake> found;
    const QFileInfoList entries =
        QDir(folder).entryInfoList({QStringLiteral("*") + kRecordSuffix}, QDir::Files | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        if (entry.isSymLink())
            continue;
        // A record that cannot be read is left out without an error, so one bad file does not hide
        // the other takes.
        if (std::optional<LocalTake> take = readTakeRecord(entry.filePath()))
            found.append(StoredTake{entry.filePath(), *take});
    }
    return found;
}

// Turns the exception into an empty result, so listing and the pass at start can go on without the
// folder.
std::optional<QString> privateFolderIfUsable()
{
    try {
        return privateRecordingsFolder();
    } catch (const std::system_error&) {
        return std::nullopt;
    }
}

bool nonEmptyFile(const QString& path)
{
    // QFileInfo looks through links, so isFile() is true for a link to a file; the link needs its
    // own test.
    const QFileInfo info(path);
    return info.isFile() && !info.isSymLink() && info.size() > 0;
}

} // namespace

QString StoredTake::folder() const
{
    return QFileInfo(recordPath).path();
}

QString StoredTake::micPath() const
{
    return QDir(folder()).filePath(take.micFile);
}

std::optional<QString> StoredTake::systemAudioPath() const
{
    if (!take.systemAudioFile)
        return std::nullopt;
    return QDir(folder()).filePath(*take.systemAudioFile);
}

std::optional<QString> StoredTake::cameraPath() const
{
    if (!take.cameraFile)
        return std::nullopt;
    return QDir(folder()).filePath(*take.cameraFile);
}

QString takeRecordPathFor(const QString& micPath)
{
    const QFileInfo info(micPath);
    // completeBaseName() drops only the last suffix: `a.1-mic.wav` gives `a.1-mic.take.json`.
    return QDir(info.path()).filePath(info.completeBaseName() + kRecordSuffix);
}

bool isTakeRecordName(const QString& baseName)
{
    // The size test turns down a file called just `.take.json`, which has no name before the
    // suffix.
    return baseName.endsWith(kRecordSuffix) && baseName.size() > kRecordSuffix.size();
}

void writeTakeRecord(const QString& path, const LocalTake& take)
{
    // The old record stays in place until the rename below. A half-written `.new` file does not
    // match the `*.take.json` pattern, so recordsIn() never picks it up; one left by a broken-off
    // write is cleared first.
    const QString fresh = path + QStringLiteral(".new");
    QFile::remove(fresh);
    const int fd = createPrivateFile(fresh);
    const QByteArray bytes = QJsonDocument(take.toJson()).toJson(QJsonDocument::Compact);
    // A short write counts as a failure, and so does a failed fsync. The data must be on disk
    // before the rename, or a crash could leave the final name on an incomplete file.
    const bool written =
        ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size() && ::fsync(fd) == 0;
    ::close(fd);
    if (!written) {
        QFile::remove(fresh);
        refuse(EIO, QStringLiteral("Cannot write %1").arg(path));
    }
    if (::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(path).constData()) != 0) {
        // Saved first, because removing the file may overwrite errno.
        const int error = errno;
        QFile::remove(fresh);
        refuse(error, QStringLiteral("Cannot write %1").arg(path));
    }
    syncFolder(QFileInfo(path).path());
}

std::optional<LocalTake> readTakeRecord(const QString& path)
{
    const QFileInfo info(path);
    // The link test comes first since the other queries would describe the link's target. A record
    // may have up to 65536 bytes; one of 65537 is refused unread.
    if (info.isSymLink() || !info.isFile() || info.ownerId() != ::geteuid() || info.size() > (1 << 16))
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    if (!document.isObject())
        return std::nullopt;
    return LocalTake::fromJson(document.object());
}

QSet<QString> heldRecordingNames(const QString& folder)
{
    QSet<QString> held;
    for (const StoredTake& stored : recordsIn(folder)) {
        if (stored.take.state == LocalTakeState::finished)
            continue;
        held.insert(stored.take.micFile);
        if (stored.take.systemAudioFile)
            held.insert(*stored.take.systemAudioFile);
        if (stored.take.cameraFile)
            held.insert(*stored.take.cameraFile);
    }
    return held;
}

QStringList removeExpiredTakeRecords(const QString& folder, qint64 cutoffMs)
{
    QStringList failures;
    for (const StoredTake& stored : recordsIn(folder)) {
        if (stored.take.state != LocalTakeState::finished)
            continue;
        const QDateTime modified = QFileInfo(stored.recordPath).fileTime(QFileDevice::FileModificationTime);
        // The file is removed only when its time is known and lies before the cutoff; a record
        // written exactly at `cutoffMs` stays.
        if (modified.isValid() && modified.toMSecsSinceEpoch() < cutoffMs &&
            !QFile::remove(stored.recordPath))
            failures.append(stored.recordPath);
    }
    return failures;
}

QString takeQueueDirectory()
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (data.isEmpty() || !QDir().mkpath(data))
        refuse(ENOENT, QStringLiteral("Cannot create the folder %1").arg(data));
    const QString queue = QDir(data).filePath(QStringLiteral("upload-queue"));
    ensurePrivateFolder(queue);
    return queue;
}

StoredTake enqueueTake(const QString& recordPath, LocalTakeState state)
{
    const std::optional<LocalTake> found = readTakeRecord(recordPath);
    if (!found)
        refuse(ENOENT, QStringLiteral("The recording %1 has no record").arg(recordPath));
    StoredTake from{recordPath, *found};
    // The take's id names the folder, so queueing the same take again leads to the same place.
    const QString folder = QDir(takeQueueDirectory()).filePath(from.take.id);
    if (!QFileInfo(folder).isDir())
        ensurePrivateFolder(folder);
    LocalTake moved = from.take;
    // Gives the file's name in the queue folder, or none for a missing or empty file. A file that
    // already lies there is not moved again, which lets a queued take pass through here just to
    // change its state. After a move the name comes from the path moveRecording() returned, not
    // from the old one.
    const auto moveOne = [&](const QString& path) -> std::optional<QString> {
        if (!nonEmptyFile(path))
            return std::nullopt;
        if (QFileInfo(path).path() == folder)
            return QFileInfo(path).fileName();
        return QFileInfo(moveRecording(path, folder)).fileName();
    };
    const std::optional<QString> mic = moveOne(from.micPath());
    // Without its microphone file a take has nothing the server can transcribe.
    if (!mic)
        refuse(ENOENT, QStringLiteral("The recording %1 does not exist").arg(from.micPath()));
    moved.micFile = *mic;
    moved.systemAudioFile = from.systemAudioPath() ? moveOne(*from.systemAudioPath()) : std::nullopt;
    moved.cameraFile = from.cameraPath() ? moveOne(*from.cameraPath()) : std::nullopt;
    moved.state = state;
    StoredTake to{takeRecordPathFor(QDir(folder).filePath(moved.micFile)), moved};
    // Written before the old record goes, so a crash between the two steps leaves two records
    // rather than none.
    writeTakeRecord(to.recordPath, moved);
    // When the take was already in the queue both paths can be the same; the write has then
    // replaced the old record, and removing it would lose the new one.
    if (to.recordPath != recordPath)
        QFile::remove(recordPath);
    return to;
}

QList<StoredTake> listStoredTakes()
{
    QList<StoredTake> all;
    if (const std::optional<QString> own = privateFolderIfUsable()) {
        // Takes still recording or already finished are left out here; the queue's records below
        // are listed whatever their state.
        for (const StoredTake& stored : recordsIn(*own))
            if (stored.take.state != LocalTakeState::recording &&
                stored.take.state != LocalTakeState::finished)
                all.append(stored);
    }
    // If the queue cannot be used, the takes found in the recordings folder are still returned.
    try {
        const QString queue = takeQueueDirectory();
        const QFileInfoList folders = QDir(queue).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QFileInfo& folder : folders)
            if (!folder.isSymLink())
                all += recordsIn(folder.filePath());
    } catch (const std::system_error&) {
    }
    // The stable sort keeps takes with equal start times in the order found, the recordings folder
    // before the queue.
    std::stable_sort(all.begin(), all.end(), [](const StoredTake& a, const StoredTake& b) {
        return a.take.startedAtMs < b.take.startedAtMs;
    });
    return all;
}

void markInterruptedTakes()
{
    const std::optional<QString> own = privateFolderIfUsable();
    if (!own)
        return;
    for (StoredTake stored : recordsIn(*own)) {
        if (stored.take.state != LocalTakeState::recording)
            continue;
        // Killed before its microphone wrote a byte: there is nothing to offer.
        if (!nonEmptyFile(stored.micPath())) {
            QFile::remove(stored.recordPath);
            continue;
        }
        // The writer refreshes the header's lengths now and then: the data after the last refresh
        // is on disk and must count.
        for (const std::optional<QString>& wav :
             {std::optional<QString>(stored.micPath()), stored.systemAudioPath()})
            if (wav && nonEmptyFile(*wav))
                repairWavLengths(*wav);
        // Changed only after the repair: a crash before this, or a failed write below, leaves the
        // record at `recording`, and the next pass handles the take again.
        stored.take.state = LocalTakeState::interrupted;
        try {
            writeTakeRecord(stored.recordPath, stored.take);
        } catch (const std::system_error&) {
        }
    }
}

void removeStoredTake(const StoredTake& stored)
{
    for (const std::optional<QString>& path :
         {std::optional<QString>(stored.micPath()), stored.systemAudioPath(), stored.cameraPath()}) {
        if (path && !QFileInfo(*path).isSymLink())
            QFile::remove(*path);
    }
    // The record goes after the files it names, so that a removal cut short can still be found and
    // repeated.
    QFile::remove(stored.recordPath);
    try {
        // Only a folder directly inside the queue is removed, never the recordings folder. rmdir()
        // deletes empty folders only, so a file the record does not name keeps its folder.
        if (QFileInfo(stored.folder()).path() == takeQueueDirectory())
            QDir().rmdir(stored.folder());
    } catch (const std::system_error&) {
    }
}

} // namespace vorlen
