/*
 * Names the files of a meeting's recording takes and finds or removes those left in the kept
 * folder. takeFileName and the pattern in keptFilesOf are two sides of one naming scheme and must
 * change together. findKeptRecording and removeKeptRecordings both go through keptFilesOf, so its
 * filter on id, owner and file type decides what can be offered or deleted. Nothing is cached:
 * each search reads the folder again.
 */
#include "vorlen_client/screens/record/kept_recording.h"

#include "vorlen_client/services/recording/local_recording_retention.h"
#include "vorlen_media/private_recording_files.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <system_error>
#include <unistd.h>

namespace vorlen {

QStringList KeptRecording::paths() const
{
    QStringList all{micPath};
    if (systemAudioPath)
        all << *systemAudioPath;
    if (cameraPath)
        all << *cameraPath;
    return all;
}

bool isRecordingMeetingId(const QString& meetingId)
{
    // A slash or a dot never matches, so an id cannot lead out of a folder when a file name is
    // built from it.
    static const QRegularExpression pattern(QStringLiteral("^[0-9a-fA-F-]{36}$"));
    return pattern.match(meetingId).hasMatch();
}

QString takeFileName(const QString& meetingId, const QString& kind, int take)
{
    const QString suffix = kind == QLatin1String("cam") ? QStringLiteral(".mp4") : QStringLiteral(".wav");
    const QString number = take > 1 ? QStringLiteral("-%1").arg(take) : QString();
    return meetingId + QLatin1Char('-') + kind + number + suffix;
}

// With ID-mic.wav in one folder and ID-system-2.wav in another, the answer is 3. If every lower
// number is used, kMaxTakeNumber is returned without a look at the folders.
int freeTakeNumber(const QString& meetingId, const QStringList& folders)
{
    for (int take = 1; take < kMaxTakeNumber; ++take) {
        bool used = false;
        for (const QString& folder : folders) {
            for (const char* kind : {"mic", "system", "cam"})
                used = used || QFileInfo::exists(
                                   QDir(folder).filePath(takeFileName(meetingId, QLatin1String(kind), take)));
        }
        if (!used)
            return take;
    }
    return kMaxTakeNumber;
}

namespace {

struct KeptFile
{
    QString path;
    QString kind;
    int take = 1;
};

// The meeting's own kept files: plain files of this user, never links.
QList<KeptFile> keptFilesOf(const QString& meetingId)
{
    // An unfit id yields no files, so a removal with one deletes nothing.
    if (!isRecordingMeetingId(meetingId))
        return {};
    QString folder;
    try {
        folder = keptRecordingsDirectory();
    } catch (const std::system_error&) {
        return {};
    }
    // For ID-cam-3.mp4, group 1 is "cam", group 2 "-3" and group 3 "3". Three digits at most keep
    // the number well inside an int.
    const QRegularExpression pattern(QStringLiteral("^%1-(mic|system|cam)(-([0-9]{1,3}))?\\.(wav|mp4)$")
                                         .arg(QRegularExpression::escape(meetingId)),
                                     QRegularExpression::CaseInsensitiveOption);
    QList<KeptFile> files;
    const uint self = ::getuid();
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::Files | QDir::NoDotAndDotDot | QDir::System);
    for (const QFileInfo& entry : entries) {
        if (entry.isSymLink() || !entry.isFile() || entry.ownerId() != self)
            continue;
        const QRegularExpressionMatch match = pattern.match(entry.fileName());
        if (!match.hasMatch() || !isLocalRecordingName(entry.fileName()))
            continue;
        const int take = match.captured(3).isEmpty() ? 1 : match.captured(3).toInt();
        // Lower case, because the match ignores case while the kinds are later compared with "mic"
        // and "system".
        files << KeptFile{entry.filePath(), match.captured(1).toLower(), take};
    }
    return files;
}

} // namespace

std::optional<KeptRecording> findKeptRecording(const QString& meetingId)
{
    const QList<KeptFile> files = keptFilesOf(meetingId);
    // If take 1 has mic and cam, take 2 mic and system, and take 3 only cam, take 2 is chosen: the
    // newest with a microphone file that is not empty. The result then holds its mic and system
    // files, and no video.
    std::optional<int> newest;
    for (const KeptFile& file : files) {
        if (file.kind == QLatin1String("mic") && QFileInfo(file.path).size() > 0 &&
            (!newest || file.take > *newest))
            newest = file.take;
    }
    if (!newest)
        return std::nullopt;
    KeptRecording kept;
    for (const KeptFile& file : files) {
        if (file.take != *newest || QFileInfo(file.path).size() == 0)
            continue;
        if (file.kind == QLatin1String("mic"))
            kept.micPath = file.path;
        else if (file.kind == QLatin1String("system"))
            kept.systemAudioPath = file.path;
        else
            kept.cameraPath = file.path;
    }
    return kept;
}

void removeKeptRecordings(const QString& meetingId)
{
    // Empty files go too, unlike in the search above; a file that cannot be removed is passed
    // over.
    for (const KeptFile& file : keptFilesOf(meetingId))
        QFile::remove(file.path);
}

} // namespace vorlen
