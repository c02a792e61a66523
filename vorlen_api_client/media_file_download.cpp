#include "vorlen_api_client/media_file_download.h"

#include "vorlen_api_client/media_type.h"
#include "vorlen_api_client/vorlen_api_exception.h"
#include "vorlen_media/private_recording_files.h"
#include "vorlen_models/downloaded_media.h"

#include <QDir>
#include <QFile>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QStorageInfo>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace vorlen {

namespace {

using Kind = VorlenApiException::Kind;

// An error body is only read for its JSON "error" text; a huge one is not worth holding.
constexpr qsizetype kMaxErrorBodyBytes = 1 << 20;

// The take-number shape keeps a temporary file that a crash left behind within reach of the
// retention sweep, which knows "<id>-<kind>-<n>.<ext>".
constexpr int kTempNameAttempts = 64;

QString reason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

qint64 MediaFileDownload::freeSpaceOf(const QString& folder)
{
    const QStorageInfo storage(folder);
    return storage.isValid() && storage.isReady() ? storage.bytesAvailable() : -1;
}

MediaFileDownload::MediaFileDownload(const QString& folder, const QString& baseName,
                                     std::function<bool()> stillWanted, FreeSpaceProbe freeSpace)
    : m_stillWanted(std::move(stillWanted)), m_freeSpace(std::move(freeSpace)), m_folder(folder)
{
    // A fresh name each time (O_EXCL): never a file that someone else prepared.
    for (int attempt = 0; attempt < kTempNameAttempts && m_fd < 0; ++attempt) {
        const int number = QRandomGenerator::system()->bounded(100, 1000);
        const QString candidate =
            QDir(folder).filePath(QStringLiteral("%1-%2.part").arg(baseName).arg(number));
        try {
            m_fd = createPrivateFile(candidate);
            m_tempPath = candidate;
        } catch (const std::system_error& failure) {
            if (failure.code().value() != EEXIST)
                throw VorlenApiException(Kind::invalidRequest, QString::fromUtf8(failure.what()));
        }
    }
    if (m_fd < 0)
        throw VorlenApiException(Kind::invalidRequest,
                                 QStringLiteral("No free name for a download in %1").arg(folder));
}

MediaFileDownload::~MediaFileDownload()
{
    discard();
}

void MediaFileDownload::attach(QNetworkReply* reply)
{
    m_reply = reply;
    setParent(reply);
    connect(reply, &QNetworkReply::readyRead, this, &MediaFileDownload::onReadyRead);
}

void MediaFileDownload::drain()
{
    if (m_reply && m_reply->bytesAvailable() > 0)
        onReadyRead();
}

void MediaFileDownload::onReadyRead()
{
    if (!m_reply || m_abandoned || !m_writeFailure.isEmpty() || m_repeatedContentType)
        return;
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status < 200 || status > 299) {
        const QByteArray chunk = m_reply->readAll();
        m_errorBody.append(chunk.left(kMaxErrorBodyBytes - m_errorBody.size()));
        return;
    }
    if (!m_checkedHeaders) {
        m_checkedHeaders = true;
        if (hasSeveralMediaTypes(m_reply->rawHeader("Content-Type"))) {
            m_repeatedContentType = true;
            stop();
            return;
        }
        if (!announcedBodyFits()) {
            m_noSpace = true;
            stop();
            return;
        }
    }
    if (m_stillWanted && !m_stillWanted()) {
        m_abandoned = true;
        stop();
        return;
    }
    // The reply holds at most its read buffer; reading it all keeps memory bounded.
    char buffer[1 << 16];
    qint64 got = 0;
    while ((got = m_reply->read(buffer, sizeof buffer)) > 0) {
        if (m_firstBytes.size() < kMediaSignatureBytes)
            m_firstBytes.append(buffer, std::min<qint64>(got, kMediaSignatureBytes - m_firstBytes.size()));
        if (!writeAll(buffer, got)) {
            stop();
            return;
        }
        m_size += got;
    }
}

bool MediaFileDownload::writeAll(const char* data, qint64 length)
{
    while (length > 0) {
        const ssize_t written = ::write(m_fd, data, static_cast<size_t>(length));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            m_noSpace = errno == ENOSPC || errno == EDQUOT || errno == EFBIG;
            m_writeFailure = QStringLiteral("Cannot write %1: %2").arg(m_tempPath, reason(errno));
            return false;
        }
        data += written;
        length -= written;
    }
    return true;
}

bool MediaFileDownload::announcedBodyFits() const
{
    bool announced = false;
    const qint64 length = m_reply->rawHeader("Content-Length").trimmed().toLongLong(&announced);
    if (!announced || length <= 0 || !m_freeSpace)
        return true;
    const qint64 available = m_freeSpace(m_folder);
    // An unknown count is no reason to refuse: a full disk still fails the write.
    return available < 0 || length <= available - kReserveBytes;
}

void MediaFileDownload::stop()
{
    if (m_reply && m_reply->isRunning())
        m_reply->abort();
}

void MediaFileDownload::commit(const QString& finalPath)
{
    // The file is read once by the player and replaced by the next load, so it is not synced
    // to disk: after a crash it is downloaded again anyway.
    const QString tempPath = m_tempPath;
    const int fd = std::exchange(m_fd, -1);
    if (::close(fd) != 0) {
        const int error = errno;
        discard();
        throw VorlenApiException(Kind::invalidRequest,
                                 QStringLiteral("Cannot write %1: %2").arg(tempPath, reason(error)));
    }
    if (::rename(QFile::encodeName(m_tempPath).constData(), QFile::encodeName(finalPath).constData()) != 0) {
        const int error = errno;
        discard();
        throw VorlenApiException(Kind::invalidRequest,
                                 QStringLiteral("Cannot save %1: %2").arg(finalPath, reason(error)));
    }
    m_tempPath.clear();
}

void MediaFileDownload::discard()
{
    if (m_fd >= 0)
        ::close(std::exchange(m_fd, -1));
    if (!m_tempPath.isEmpty())
        ::unlink(QFile::encodeName(std::exchange(m_tempPath, QString())).constData());
}

} // namespace vorlen
