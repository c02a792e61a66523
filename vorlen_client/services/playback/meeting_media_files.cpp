#include "vorlen_client/services/playback/meeting_media_files.h"

#include "vorlen_api_client/media_kind.h"
#include "vorlen_client/utils/state_error.h"
#include "vorlen_models/downloaded_media.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <sys/stat.h>
#include <unistd.h>

namespace vorlen::meeting_media_files {

namespace {

bool isPlainFileName(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name) {
        if (!(c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('_') ||
              c == QLatin1Char('.')))
            return false;
    }
    return true;
}

} // namespace

QString directory()
{
    const QString path = QDir(QDir::tempPath()).filePath(QStringLiteral("vorlen-%1").arg(::getuid()));
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        throw StateError(QStringLiteral("Could not create the folder for recordings"));
    // Someone else's folder (or a link) in a shared temporary directory must not receive them.
    struct stat info
    {};
    if (::lstat(native.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid())
        throw StateError(QStringLiteral("The folder for recordings is not usable"));
    if ((info.st_mode & 0077) != 0)
        ::chmod(native.constData(), 0700);
    return path;
}

QString write(const QString& folder, const QString& meetingId, MediaKind kind, const DownloadedMedia& media)
{
    if (!isPlainFileName(meetingId))
        throw StateError(QStringLiteral("The meeting id is not usable as a file name"));
    QString extension = media.suggestedExtension();
    if (extension.isEmpty())
        extension = kind == MediaKind::webcam ? QStringLiteral(".mp4") : QStringLiteral(".mp3");
    const QString path =
        QDir(folder).filePath(meetingId + QLatin1Char('-') + mediaKindName(kind) + extension);
    // Written beside and renamed into place: a reader never sees half a file.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw StateError(file.errorString());
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (file.write(media.bytes) != media.bytes.size() || !file.flush())
        throw StateError(file.errorString());
    if (!file.commit())
        throw StateError(file.errorString());
    return path;
}

} // namespace vorlen::meeting_media_files
