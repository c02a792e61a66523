/*
 * Creates and checks recording folders and files through POSIX calls, because the mode, link
 * handling and exclusive creation must be settled in the call that creates them. Folders are
 * created first and inspected if they already exist; files must be new. Failures leave through
 * refuse, which turns an errno value and a message into an exception.
 */
#include "vorlen_media/private_recording_files.h"

#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace vorlen {

namespace {

[[noreturn]] void refuse(int error, const QString& what)
{
    throw std::system_error(error, std::generic_category(), what.toStdString());
}

QString takeName(const QString& path, int take)
{
    const QFileInfo info(path);
    const QString name = info.fileName();
    // Splits at the last dot, so "a.b.wav" as take 2 becomes "a.b-2.wav". A name without a dot, or
    // with its last dot in front, has no extension: ".wav" becomes ".wav-2".
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot <= 0 ? name : name.left(dot);
    const QString extension = dot <= 0 ? QString() : name.mid(dot);
    return QDir(info.path()).filePath(QStringLiteral("%1-%2%3").arg(stem).arg(take).arg(extension));
}

} // namespace

bool isPlainFileName(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    // An allow-list, so path separators and spaces fail without being named. Letters and digits of
    // other scripts pass, as QChar judges by Unicode.
    for (const QChar c : name) {
        if (!(c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('_') ||
              c == QLatin1Char('.')))
            return false;
    }
    return true;
}

void ensurePrivateFolder(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    // Trying to create first leaves no gap between a test and the creation; success means the
    // folder is new.
    if (::mkdir(native.constData(), 0700) == 0)
        return;
    if (errno != EEXIST)
        refuse(errno, QStringLiteral("Cannot create the folder %1").arg(path));
    struct stat info
    {};
    // lstat describes a link itself; stat would follow it and the link check below could not
    // match.
    if (::lstat(native.constData(), &info) != 0)
        refuse(errno, QStringLiteral("Cannot inspect the folder %1").arg(path));
    if (S_ISLNK(info.st_mode))
        refuse(ELOOP, QStringLiteral("The recordings folder %1 is a link").arg(path));
    if (!S_ISDIR(info.st_mode))
        refuse(ENOTDIR, QStringLiteral("The recordings folder %1 is not a folder").arg(path));
    if (info.st_uid != ::geteuid())
        refuse(EPERM, QStringLiteral("The recordings folder %1 belongs to another user").arg(path));
    // 077 selects the group and other bits: 0755 leaves 055 and is tightened, 0700 leaves 0 and
    // needs no chmod.
    if ((info.st_mode & 077) != 0 && ::chmod(native.constData(), 0700) != 0)
        refuse(errno, QStringLiteral("Cannot make the folder %1 private").arg(path));
}

QString privateRecordingsFolder()
{
    // The user id in the name gives users who share a temporary directory separate folders.
    const QString folder =
        QDir(QDir::tempPath())
            .filePath(QStringLiteral("vorlen-%1").arg(static_cast<qulonglong>(::geteuid())));
    ensurePrivateFolder(folder);
    return folder;
}

int createPrivateFile(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        refuse(errno, QStringLiteral("Cannot create %1").arg(path));
    // The caller owns the descriptor and must close it.
    return fd;
}

CreatedFile createPrivateTakeFile(const QString& path)
{
    for (int take = 1; take <= kMaxTakeNumber; ++take) {
        const QString candidate = take == 1 ? path : takeName(path, take);
        const QByteArray native = QFile::encodeName(candidate);
        // The exclusive open is itself the test for a free name, so two recorders racing for one
        // name cannot both get it.
        const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0)
            return {fd, candidate};
        // Just a taken name moves on to the next number; other errors, such as a missing folder,
        // would fail for every candidate.
        if (errno != EEXIST)
            refuse(errno, QStringLiteral("Cannot create %1").arg(candidate));
    }
    refuse(EEXIST, QStringLiteral("No free name for a new take of %1").arg(path));
}

void checkOwnRecordingFile(const QString& path)
{
    struct stat info
    {};
    // A missing file is the one lstat failure that passes.
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0) {
        if (errno == ENOENT)
            return;
        refuse(errno, QStringLiteral("Cannot inspect %1").arg(path));
    }
    if (S_ISLNK(info.st_mode))
        refuse(ELOOP, QStringLiteral("The recording %1 is a link").arg(path));
    if (!S_ISREG(info.st_mode))
        refuse(EINVAL, QStringLiteral("The recording %1 is not a regular file").arg(path));
    if (info.st_uid != ::geteuid())
        refuse(EPERM, QStringLiteral("The recording %1 belongs to another user").arg(path));
}

} // namespace vorlen
