/*
 * Derives an account's folder from its user id and creates it with owner-only rights.
 */
#include "vorlen_client/services/local_store/account_folder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

namespace vorlen {

QString accountFolderPath(const QString& root, const QString& userId)
{
    const QByteArray digest = QCryptographicHash::hash(userId.toUtf8(), QCryptographicHash::Sha256).toHex();
    // 32 hex digits are the first 16 bytes of the digest.
    return QDir(root).filePath(QStringLiteral("accounts/") + QString::fromLatin1(digest.left(32)));
}

bool makeAccountFolder(const QString& path)
{
    // An existing folder also counts as success, so its rights are set again.
    if (!QDir().mkpath(path))
        return false;
    return QFile::setPermissions(path,
                                 QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

} // namespace vorlen
