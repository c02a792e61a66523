/*
 * Measures how long a sound file lasts. The MP3 length comes from decoding to the end and counting
 * the bytes that come out, the WAV length from two header fields. Both report failure as -1.
 */
#include "decoded_audio_probe.h"

#include <QFile>
#include <QtEndian>
#include <mpg123.h>
#include <vector>

namespace vorlen::test {

qint64 decodedMp3DurationMs(const QString& path)
{
    mpg123_init();
    int error = MPG123_OK;
    mpg123_handle* handle = mpg123_new(nullptr, &error);
    if (!handle)
        return -1;
    mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_GAPLESS, 0);
    // Stays -1 until the decoder reports the end, so a stream that breaks off midway gives no
    // partial length.
    qint64 result = -1;
    long rate = 0;
    int channels = 0, encoding = 0;
    if (mpg123_open(handle, QFile::encodeName(path).constData()) == MPG123_OK &&
        mpg123_getformat(handle, &rate, &channels, &encoding) == MPG123_OK && rate > 0) {
        // Decoding every frame, not trusting the header's count: what a player would hear.
        std::vector<unsigned char> buffer(1 << 16);
        qint64 bytes = 0;
        for (;;) {
            size_t done = 0;
            const int status = mpg123_read(handle, buffer.data(), buffer.size(), &done);
            bytes += static_cast<qint64>(done);
            if (status == MPG123_DONE) {
                const qint64 frameBytes = channels * mpg123_encsize(encoding);
                // Two 16-bit channels make 4-byte frames, so 176400 bytes at 44100 Hz are 44100
                // frames, or 1000 ms.
                result = frameBytes > 0 ? bytes / frameBytes * 1000 / rate : -1;
                break;
            }
            if (status != MPG123_OK && status != MPG123_NEW_FORMAT)
                break;
        }
    }
    mpg123_delete(handle);
    return result;
}

qint64 wavDurationMs(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray header = file.read(44);
    if (header.size() < 44 || !header.startsWith("RIFF"))
        return -1;
    const auto* h = reinterpret_cast<const uchar*>(header.constData());
    const quint32 byteRate = qFromLittleEndian<quint32>(h + 28);
    const quint32 dataBytes = qFromLittleEndian<quint32>(h + 40);
    // Widened first, as 5,000,000 bytes times 1000 no longer fits in 32 bits; 64000 bytes at 32000
    // a second give 2000 ms.
    return byteRate ? static_cast<qint64>(dataBytes) * 1000 / byteRate : -1;
}

} // namespace vorlen::test
