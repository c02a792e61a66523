/*
 * Searches the folder of kept recordings for one meeting's files and picks the highest take of
 * each kind. The id is checked before the folder is located, then each entry is filtered by its
 * file properties and its name. A result exists only if a microphone file was found; system audio
 * and camera are optional.
 */
#include "vorlen_client/screens/record/kept_recording.h"

#include "vorlen_client/services/recording/local_recording_retention.h"

#include <QDateTime>
#include <QDir>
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
    // Checks length and alphabet, not the positions of the hyphens.
    static const QRegularExpression pattern(QStringLiteral("^[0-9a-fA-F-]{36}$"));
    return pattern.match(meetingId).hasMatch();
}

std::optional<KeptRecording> findKeptRecording(const QString& meetingId)
{
    if (!isRecordingMeetingId(meetingId))
        return std::nullopt;
    QString folder;
    try {
        folder = keptRecordingsDirectory();
    } catch (const std::system_error&) {
        return std::nullopt;
    }
    // Group 1 is the kind and group 3 the take: "<id>-cam-3.mp4" gives "cam" and "3",
    // "<id>-mic.wav" gives "mic" and an empty group.
    const QRegularExpression pattern(QStringLiteral("^%1-(mic|system|cam)(-([0-9]{1,3}))?\\.(wav|mp4)$")
                                         .arg(QRegularExpression::escape(meetingId)),
                                     QRegularExpression::CaseInsensitiveOption);
    struct Newest
    {
        QString path;
        int take = 0;
    };
    std::optional<Newest> mic, system, cam;
    const uint self = ::getuid();
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::Files | QDir::NoDotAndDotDot | QDir::System);
    for (const QFileInfo& entry : entries) {
        // isFile() follows links, so links need their own test. Empty files and those of other
        // users are passed over too.
        if (entry.isSymLink() || !entry.isFile() || entry.ownerId() != self || entry.size() == 0)
            continue;
        const QRegularExpressionMatch match = pattern.match(entry.fileName());
        if (!match.hasMatch() || !isLocalRecordingName(entry.fileName()))
            continue;
        // The first take has no number; later ones count from 2.
        const int take = match.captured(3).isEmpty() ? 1 : match.captured(3).toInt();
        const QString kind = match.captured(1).toLower();
        std::optional<Newest>& slot = kind == QLatin1String("mic")      ? mic
                                      : kind == QLatin1String("system") ? system
                                                                        : cam;
        // Takes compare as numbers, so 10 beats 9; on a tie the entry listed first stays.
        if (!slot || take > slot->take)
            slot = Newest{entry.filePath(), take};
    }
    if (!mic)
        return std::nullopt;
    KeptRecording kept{mic->path, std::nullopt, std::nullopt};
    if (system)
        kept.systemAudioPath = system->path;
    if (cam)
        kept.cameraPath = cam->path;
    return kept;
}

} // namespace vorlen
