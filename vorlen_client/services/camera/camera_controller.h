#pragma once

#include "vorlen_client/services/camera/camera_error.h"

#include <QCoro/QCoroFwd>
#include <QImage>
#include <QObject>
#include <QString>

namespace vorlen {

// One camera opened for the recording screen: a live preview and, on request, an H.264 MP4 file
// of what it sees (no sound: the microphone session records that). All calls and signals are on
// the app thread.
//
// Failures throw CameraError: its kind says why (refused access, busy, ...), its message what
// went wrong.
class CameraController : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Opens the camera at the medium preset (1280x720 or the nearest it offers) and starts the
    // preview.
    virtual QCoro::Task<void> initialize() = 0;
    virtual bool isInitialized() const = 0;
    virtual bool isRecordingVideo() const = 0;
    // Width / height of the frames; 16/9 until the first frame is known.
    virtual double aspectRatio() const = 0;
    // The newest preview frame (null before the first).
    virtual QImage previewFrame() const = 0;

    // Records into a new file at `path` (created 0600, never replacing a file; when `path` exists
    // the next per-take name is used). The file stays playable up to the last second or so even
    // when the process dies.
    virtual QCoro::Task<void> startVideoRecording(QString path) = 0;
    // Paused time leaves no gap in the file.
    virtual QCoro::Task<void> pauseVideoRecording() = 0;
    virtual QCoro::Task<void> resumeVideoRecording() = 0;
    // Finishes the file; completes with its path.
    virtual QCoro::Task<QString> stopVideoRecording() = 0;
    // Stops everything; a running recording is finished first. Safe to call more than once.
    virtual QCoro::Task<void> dispose() = 0;

signals:
    void previewFrameChanged();
    // The camera went away or the pipeline failed while running: once, as both signals, the one
    // with the kind first.
    void failed(const QString& message);
    void failedWithKind(vorlen::CameraErrorKind kind, const QString& message);
};

} // namespace vorlen
