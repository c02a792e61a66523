/*
 * Decides which file is uploaded for a recorded audio track: an encoded copy or the recording
 * itself. prepareTrack() checks the path, lets compressCopy() encode on a thread of its own and
 * describes the outcome with prepareAudioUpload(). An empty path from compressCopy() means there
 * is no copy, and the recording is uploaded as it is. The overloads without UploadCompression skip
 * the encoding. discardPreparedCopy() deletes a copy afterwards but leaves the master alone.
 */
#include "vorlen_client/services/recording/recording_upload_preparation.h"

#include "vorlen_client/services/recording/upload_compression.h"
#include "vorlen_media/mp3_audio_encoder.h"
#include "vorlen_media/private_recording_files.h"
#include "vorlen_media/recording_compressor.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QPromise>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace vorlen {

namespace {

// On Linux a nice value set for a thread id applies to that thread alone, so the rest of the
// program keeps its priority.
constexpr int kCompressionNice = 10;

// The copy's name: the WAV's, with the encoder's extension, in the private recordings folder.
QString copyPathFor(const QString& wavPath, const QString& extension)
{
    QString stem = QFileInfo(wavPath).fileName();
    // "Take1.WAV" with ".mp3" becomes "Take1.mp3"; another ending stays, so "a.m4a" becomes
    // "a.m4a.mp3".
    if (stem.endsWith(QLatin1String(".wav"), Qt::CaseInsensitive))
        stem.chop(4);
    return QDir(privateRecordingsFolder()).filePath(stem + extension);
}

// The path of the compressed copy, or empty when it could not be made.
QCoro::Task<QString> compressCopy(QString wavPath, UploadCompression compression)
{
    // Shared, as is the promise below, so the detached thread still has both if the coroutine is
    // destroyed while it waits.
    std::shared_ptr<AudioEncoder> encoder;
    QString target;
    try {
        encoder = compression.encoder ? compression.encoder() : Mp3AudioEncoder::factory()();
        if (!encoder)
            co_return QString();
        target = copyPathFor(wavPath, encoder->fileExtension());
    } catch (const std::exception&) {
        co_return QString();
    }
    auto promise = std::make_shared<QPromise<QString>>();
    QFuture<QString> done = promise->future();
    QFutureWatcher<QString> watcher;
    if (compression.progress) {
        // The watcher emits on the thread it lives in, so the progress callback does not run on
        // the encoding thread. It is connected before setFuture() to miss nothing.
        QObject::connect(&watcher, &QFutureWatcher<QString>::progressValueChanged, &watcher,
                         [progress = compression.progress](int permille) { progress(permille / 1000.0); });
    }
    watcher.setFuture(done);
    promise->start();
    // Progress of a future is a whole number, so fractions travel in thousandths: 0.4567 is sent
    // as 456 and arrives as 0.456.
    promise->setProgressRange(0, 1000);
    // Its own thread, niced: the encoding must never compete with a recording or the interface.
    std::thread([promise, encoder, wavPath, target] {
        ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), kCompressionNice);
        // Stays false: an encoding that has begun is not broken off from here, and prepareTrack()
        // asks `wanted` only after it.
        const std::atomic<bool> cancelled{false};
        QString written;
        try {
            written =
                RecordingCompressor::compress(wavPath, target, *encoder, cancelled, [&](double fraction) {
                    promise->setProgressValue(static_cast<int>(fraction * 1000));
                });
        } catch (const std::exception&) {
            // An exception that left the thread's function would end the program, so the failure
            // is passed on as an empty path.
            written.clear();
        }
        promise->addResult(written);
        // The waiting coroutine resumes only once the promise is finished, so this has to follow
        // on the failure path too.
        promise->finish();
    }).detach();
    const QString written = co_await done;
    co_return written;
}

// The parameters are taken by value because the coroutine suspends during the encoding, when a
// caller's string might be gone.
QCoro::Task<PreparedUpload> prepareTrack(QString path, QString mp3Name, UploadCompression compression)
{
    checkOwnRecordingFile(path);
    if (!compression.enabled || !QFileInfo(path).isFile())
        co_return prepareAudioUpload(path, mp3Name);
    // Copied out first, because `compression` is moved away in the next step.
    const std::function<bool()> wanted = compression.wanted;
    const QString copy = co_await compressCopy(path, std::move(compression));
    if (copy.isEmpty())
        co_return prepareAudioUpload(path, mp3Name);
    // Things may have changed during the encoding. A copy no longer wanted is deleted here, and
    // the result names the original.
    if (wanted && !wanted()) {
        QFile::remove(copy);
        co_return prepareAudioUpload(path, mp3Name);
    }
    co_return prepareAudioUpload(copy, mp3Name);
}

} // namespace

PreparedUpload prepareAudioUpload(const QString& path, const QString& mp3Name)
{
    const QString baseName = QFileInfo(path).fileName();
    // The extension starts at the last dot, in lower case: "a.b.MP3" is sent under mp3Name as
    // audio/mpeg, while "take.wav" keeps its own name with audio/wav.
    const qsizetype dot = baseName.lastIndexOf(QLatin1Char('.'));
    const QString extension = dot < 0 ? QString() : baseName.mid(dot).toLower();
    if (extension == QLatin1String(".mp3"))
        return {path, mp3Name, QString::fromUtf8("audio/mpeg")};
    QString contentType = QString::fromUtf8("application/octet-stream");
    if (extension == QLatin1String(".wav"))
        contentType = QString::fromUtf8("audio/wav");
    else if (extension == QLatin1String(".m4a"))
        contentType = QString::fromUtf8("audio/mp4");
    return {path, baseName, contentType};
}

QCoro::Task<PreparedUpload> prepareMicrophoneUpload(QString path)
{
    checkOwnRecordingFile(path);
    co_return prepareAudioUpload(path, QString::fromUtf8("microphone.mp3"));
}

QCoro::Task<PreparedUpload> prepareSystemUpload(QString path)
{
    checkOwnRecordingFile(path);
    co_return prepareAudioUpload(path, QString::fromUtf8("system.mp3"));
}

QCoro::Task<PreparedUpload> prepareMicrophoneUpload(QString path, UploadCompression compression)
{
    return prepareTrack(std::move(path), QString::fromUtf8("microphone.mp3"), std::move(compression));
}

QCoro::Task<PreparedUpload> prepareSystemUpload(QString path, UploadCompression compression)
{
    return prepareTrack(std::move(path), QString::fromUtf8("system.mp3"), std::move(compression));
}

void discardPreparedCopy(const PreparedUpload& upload, const QString& masterPath)
{
    // The master must survive. Canonical paths also catch the same file reached through a link or
    // "..". They are empty for files that do not exist, so two missing files compare equal and
    // nothing is removed.
    if (upload.filePath.isEmpty() || upload.filePath == masterPath ||
        QFileInfo(upload.filePath).canonicalFilePath() == QFileInfo(masterPath).canonicalFilePath())
        return;
    QFile::remove(upload.filePath);
}

} // namespace vorlen
