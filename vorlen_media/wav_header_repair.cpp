/*
 * Corrects the two length fields of a canonical 44-byte WAV header from the size of the file on
 * disk. The fixed layout is checked first, then the data length is derived from the file size in
 * whole frames, and the file is touched only when a length field or the file size disagrees with
 * it.
 */
#include "vorlen_media/wav_header_repair.h"

#include <QFile>
#include <QtEndian>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vorlen {

namespace {

constexpr int kHeaderSize = 44;
constexpr qint64 kMaxRiffData = 0xFFFFFFFFll - 36;

bool writeAt(int fd, const char* bytes, int size, off_t offset)
{
    return ::pwrite(fd, bytes, size, offset) == size;
}

} // namespace

bool repairWavLengths(const QString& path)
{
    // O_NOFOLLOW makes the open fail when `path` itself is a symbolic link, so the link's target
    // is never changed.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool ok = false;
    char header[kHeaderSize];
    struct stat info
    {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size >= kHeaderSize &&
        ::pread(fd, header, kHeaderSize, 0) == kHeaderSize && std::memcmp(header, "RIFF", 4) == 0 &&
        std::memcmp(header + 8, "WAVEfmt ", 8) == 0 && qFromLittleEndian<quint32>(header + 16) == 16 &&
        std::memcmp(header + 36, "data", 4) == 0) {
        const quint16 blockAlign = qFromLittleEndian<quint16>(header + 32);
        qint64 data = info.st_size - kHeaderSize;
        // With blockAlign 4, a 1050-byte file holds 1006 data bytes, of which 1004 make whole
        // frames. A zero blockAlign must not reach the modulo.
        if (blockAlign > 0)
            data -= data % blockAlign;
        data = std::min(data, kMaxRiffData);
        ok = true;
        if (qFromLittleEndian<quint32>(header + 40) != quint32(data) ||
            qFromLittleEndian<quint32>(header + 4) != quint32(data + 36) ||
            info.st_size != kHeaderSize + data) {
            // For 1004 data bytes the field at offset 4 gets 1040 and the one at offset 40 gets
            // 1004.
            char sizes[4];
            qToLittleEndian(quint32(data + 36), sizes);
            ok = writeAt(fd, sizes, 4, 4);
            qToLittleEndian(quint32(data), sizes);
            ok = ok && writeAt(fd, sizes, 4, 40);
            // A partial frame at the end would shift every later sample of a reader that trusts it.
            if (ok && info.st_size > kHeaderSize + data && data < kMaxRiffData)
                ok = ::ftruncate(fd, kHeaderSize + data) == 0;
            ok = ok && ::fsync(fd) == 0;
        }
    }
    ::close(fd);
    return ok;
}

} // namespace vorlen
