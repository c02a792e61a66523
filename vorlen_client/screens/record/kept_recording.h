#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace vorlen {

// The files of a meeting whose finish failed, as they lie in the kept folder: the newest take of
// each kind.
struct KeptRecording
{
    QString micPath;
    std::optional<QString> systemAudioPath;
    std::optional<QString> cameraPath;

    QStringList paths() const;

    friend bool operator==(const KeptRecording&, const KeptRecording&) = default;
};

// True for a server id that can safely name local files (a plain file-name component).
bool isRecordingMeetingId(const QString& meetingId);

// The kept recording of a meeting, none when it has no kept microphone file (or the kept folder
// cannot be used).
std::optional<KeptRecording> findKeptRecording(const QString& meetingId);

} // namespace vorlen
