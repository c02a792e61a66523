#pragma once

#include <QCoro/QCoroFwd>
#include <QString>

class QObject;

namespace vorlen {

// The microphone track without the meeting audio's echo, written on a background thread at low
// priority into a private copy in the recordings folder; the recorded WAV is only read. The
// result is the copy's path, or empty when the pass could not be done (unreadable tracks, a full
// disk): the microphone is then uploaded as recorded. The pass stops early once `owner` is
// destroyed, and leaves no copy behind then or on a failure.
QCoro::Task<QString> removeMicrophoneEcho(QObject* owner, QString microphonePath, QString meetingAudioPath);

// Where the copy of `microphonePath` goes ("<id>-mic-2.wav" gives "<id>-microphone-2.wav").
QString echoRemovedCopyPath(const QString& microphonePath);

// Removes a copy made by removeMicrophoneEcho (after its upload, or when the upload failed: the
// next try makes it again). Never touches anything but such a copy of our own.
void discardEchoRemovedCopy(const QString& copyPath);

} // namespace vorlen
