/*
 * Derives an upload's name and media type from the file name's extension alone, without reading
 * the audio; the two coroutines first check the file, and a refusal there reaches whoever awaits
 * them.
 */
#include "vorlen_client/services/recording/recording_upload_preparation.h"

#include "vorlen_media/private_recording_files.h"

#include <QCoro/QCoroTask>
#include <QFileInfo>

namespace vorlen {

PreparedUpload prepareAudioUpload(const QString& path, const QString& mp3Name)
{
    const QString baseName = QFileInfo(path).fileName();
    const qsizetype dot = baseName.lastIndexOf(QLatin1Char('.'));
    // The dot is kept and the case dropped: "Take.WAV" gives ".wav". A name without a dot gives an
    // empty extension, which ends as application/octet-stream.
    const QString extension = dot < 0 ? QString() : baseName.mid(dot).toLower();
    if (extension == QLatin1String(".mp3"))
        return {path, mp3Name, QString::fromUtf8("audio/mpeg")};
    QString contentType = QString::fromUtf8("application/octet-stream");
    if (extension == QLatin1String(".wav"))
        contentType = QString::fromUtf8("audio/wav");
    else if (extension == QLatin1String(".m4a"))
        contentType = QString::fromUtf8("audio/mp4");
    // Formats other than MP3 keep their own file name, so `mp3Name` is unused for them.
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

} // namespace vorlen
