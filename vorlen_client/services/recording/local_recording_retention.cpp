#include "vorlen_client/services/recording/local_recording_retention.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <stdexcept>

namespace vorlen {

namespace {

[[noreturn]] void fail(const QString& text)
{
    throw std::runtime_error(text.toStdString());
}

} // namespace

bool isLocalRecordingName(const QString& baseName)
{
    static const QRegularExpression recordingPattern(
        QString::fromUtf8("^[0-9a-f-]{36}-(mic|system|microphone|webcam|cam)\\.[a-z0-9]+$"),
        QRegularExpression::CaseInsensitiveOption);
    return recordingPattern.match(baseName).hasMatch() || baseName.contains(QLatin1String("-microphone"));
}

QCoro::Task<QString> recordingBackupDirectory()
{
    const QString folder = QDir(QDir::tempPath()).filePath(QString::fromUtf8("vorlen-backup"));
    if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder))
        fail(QString::fromUtf8("Cannot create the folder %1").arg(folder));
    co_return folder;
}

void cleanupDirectory(const QString& folder, const QDateTime& cutoff)
{
    const QFileInfo folderInfo(folder);
    if (!folderInfo.exists())
        return;
    QDir dir(folder);
    if (!folderInfo.isDir() || !dir.isReadable())
        fail(QString::fromUtf8("Cannot list the folder %1").arg(folder));
    const QFileInfoList entries = dir.entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QFileInfo& entry : entries) {
        if (entry.isSymLink() || !entry.isFile() || !isLocalRecordingName(entry.fileName()))
            continue;
        const QDateTime modified = entry.fileTime(QFileDevice::FileModificationTime);
        if (!modified.isValid())
            fail(QString::fromUtf8("Cannot read the modification time of %1").arg(entry.filePath()));
        if (modified < cutoff && !QFile::remove(entry.filePath()))
            fail(QString::fromUtf8("Cannot delete %1").arg(entry.filePath()));
    }
}

QCoro::Task<void> cleanupExpiredLocalRecordings()
{
    const QDateTime cutoff = QDateTime::currentDateTime().addSecs(-kRecordingRetentionSeconds);
    cleanupDirectory(QDir::tempPath(), cutoff);
    cleanupDirectory(co_await recordingBackupDirectory(), cutoff);
}

} // namespace vorlen
