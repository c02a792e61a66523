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

// The name of the file of `kind` ("mic", "system" or "cam") in take `take` of a meeting: the first
// take has no number ("<id>-mic.wav"), later ones count from 2 ("<id>-mic-2.wav").
QString takeFileName(const QString& meetingId, const QString& kind, int take);
// The first take number of which no file of any kind lies in any of `folders`: every file of one
// take carries the same number, wherever it is kept later.
int freeTakeNumber(const QString& meetingId, const QStringList& folders);

// The newest kept take of a meeting that has a microphone file, with that take's other files only
// (never one take's video with another's audio); none when there is no such take (or the kept
// folder cannot be used).
std::optional<KeptRecording> findKeptRecording(const QString& meetingId);
// Removes every kept take of the meeting: once one has reached the server, the rest are spent.
void removeKeptRecordings(const QString& meetingId);

} // namespace vorlen
